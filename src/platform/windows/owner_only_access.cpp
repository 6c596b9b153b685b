/*
 * Builds the security attributes for objects that only the process's own user may open. The user's
 * SID is read from the process token first, then put into a one-entry access list, which the
 * descriptor and finally the attributes refer to. A failure at any step leaves the list null,
 * which is how callers learn that there is nothing to use.
 */
#include "platform/windows/owner_only_access.h"

#include <aclapi.h>

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

// The user this process runs as, as its token says; null when it cannot be read.
std::unique_ptr<BYTE[]> processUser() {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken))
        return {};
    const std::unique_ptr<void, HandleCloser> token(rawToken);
    DWORD size = 0;
    // This first call is expected to fail; it only reports the size needed, as the SID after the
    // TOKEN_USER varies in length.
    GetTokenInformation(rawToken, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    auto user = std::make_unique<BYTE[]>(size);
    if (!GetTokenInformation(rawToken, TokenUser, user.get(), size, &size))
        return {};
    return user;
}

} // namespace

OwnerOnlyAccess::OwnerOnlyAccess()
    : _user(processUser()) {
    if (!_user)
        return;
    EXPLICIT_ACCESS_W ownerOnly = {};
    ownerOnly.grfAccessPermissions = FILE_ALL_ACCESS;
    ownerOnly.grfAccessMode = SET_ACCESS;
    ownerOnly.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    ownerOnly.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    ownerOnly.Trustee.TrusteeType = TRUSTEE_IS_USER;
    ownerOnly.Trustee.ptstrName = static_cast<LPWSTR>(user());
    if (SetEntriesInAclW(1, &ownerOnly, nullptr, &_list) != ERROR_SUCCESS) {
        _list = nullptr;
        return;
    }
    // The descriptor stores a pointer to the list, not a copy, so the list is freed only in the
    // destructor or on failure here. SE_DACL_PROTECTED keeps the parent folder's inheritable
    // entries out.
    if (!InitializeSecurityDescriptor(&_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&_descriptor, TRUE, _list, FALSE) ||
        !SetSecurityDescriptorControl(&_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        LocalFree(_list);
        _list = nullptr;
        return;
    }
    _attributes = {sizeof(_attributes), &_descriptor, FALSE};
}

OwnerOnlyAccess::~OwnerOnlyAccess() {
    if (_list)
        LocalFree(_list);
}

// Points into the _user buffer, so it is valid only while this object lives.
PSID OwnerOnlyAccess::user() const {
    return _user ? reinterpret_cast<const TOKEN_USER *>(_user.get())->User.Sid : nullptr;
}
