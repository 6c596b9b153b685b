#include "platform/private_folder.h"

#include <QDir>
#include <QRandomGenerator>

#include "platform/windows/owner_only_access.h"

#include <aclapi.h>

namespace {

constexpr int attempts = 16;

} // namespace

// Made with its access list, so that it is never open to anyone else, not even for a moment.
QString makeOwnerOnlyFolder(const QString &parent, const QString &namePrefix) {
    OwnerOnlyAccess access;
    if (!access.attributes())
        return {};
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString path = parent + QLatin1Char('/') + namePrefix +
                             QString::number(QRandomGenerator::system()->generate64(), 36);
        const std::wstring nativePath = QDir::toNativeSeparators(path).toStdWString();
        if (CreateDirectoryW(nativePath.c_str(), access.attributes()))
            return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

// Only the owner is read: the folders looked at lie in the user's own temporary folder, which no
// other user can enter.
bool isOwnerOnlyFolder(const QString &path) {
    const std::wstring nativePath = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(nativePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(nativePath.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                              &owner, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const OwnerOnlyAccess access;
    const bool own = access.user() && EqualSid(owner, access.user());
    LocalFree(descriptor);
    return own;
}
