/*
 * Makes folders that only their owner can enter, and tests whether an existing path is one.
 */
#include "platform/private_folder.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// QTemporaryDir makes its folder with mode 0700 under a fresh name (mkdtemp).
QString makeOwnerOnlyFolder(const QString &parent, const QString &namePrefix) {
    QTemporaryDir folder(parent + QLatin1Char('/') + namePrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid())
        return {};
    // Otherwise the QTemporaryDir destructor would delete the folder on return, leaving the caller
    // a dead path.
    folder.setAutoRemove(false);
    return folder.path();
}

bool isOwnerOnlyFolder(const QString &path) {
    struct stat status = {};
    // lstat does not follow a link, so S_ISDIR refuses one; mode 0700 passes, 0750 fails.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}
