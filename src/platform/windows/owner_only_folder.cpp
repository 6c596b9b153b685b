#include "platform/private_folder.h"

#include <QDir>

#include <memory>

#include <windows.h>

#include <aclapi.h>

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct LocalFreer {
    void operator()(void *memory) const { LocalFree(memory); }
};

// The user this process runs as, as the token says; null when it cannot be read.
std::unique_ptr<BYTE[]> processUser() {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken))
        return {};
    const std::unique_ptr<void, HandleCloser> token(rawToken);
    DWORD size = 0;
    GetTokenInformation(rawToken, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    auto user = std::make_unique<BYTE[]>(size);
    if (!GetTokenInformation(rawToken, TokenUser, user.get(), size, &size))
        return {};
    return user;
}

} // namespace

// The user's temporary folder is the user's own, but what is made in it inherits whatever that
// folder grants others (administrators, services). A protected list with one entry, full access
// for this user, keeps everyone else out of the folder and all it will hold.
bool restrictToOwner(const QString &folder) {
    const std::unique_ptr<BYTE[]> user = processUser();
    if (!user)
        return false;
    EXPLICIT_ACCESS_W ownerOnly = {};
    ownerOnly.grfAccessPermissions = GENERIC_ALL;
    ownerOnly.grfAccessMode = SET_ACCESS;
    ownerOnly.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    ownerOnly.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    ownerOnly.Trustee.TrusteeType = TRUSTEE_IS_USER;
    ownerOnly.Trustee.ptstrName =
        static_cast<LPWSTR>(reinterpret_cast<TOKEN_USER *>(user.get())->User.Sid);
    PACL rawList = nullptr;
    if (SetEntriesInAclW(1, &ownerOnly, nullptr, &rawList) != ERROR_SUCCESS)
        return false;
    const std::unique_ptr<void, LocalFreer> list(rawList);
    std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
    return SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, rawList, nullptr) == ERROR_SUCCESS;
}
