#include "platform/private_folder.h"

#include <QDir>
#include <QRandomGenerator>

#include "platform/windows/owner_only_access.h"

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
