#include "platform/instance_lock.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder this user owns and no one else may write in, judged on the open folder itself.
bool ownedByThisUserAlone(const struct stat &folder) {
    return S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() &&
           (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder opened without following a link at its last step, when it is this user's alone.
int openOwnFolder(const QByteArray &path) {
    const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return -1;
    struct stat status {};
    if (::fstat(folder, &status) != 0 || !ownedByThisUserAlone(status)) {
        ::close(folder);
        return -1;
    }
    return folder;
}

bool isOwnFolder(const QString &path) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return false;
    const int folder = openOwnFolder(QFile::encodeName(path));
    if (folder < 0)
        return false;
    ::close(folder);
    return true;
}

} // namespace

// An advisory lock on the file, held while the descriptor stays open. Unlike a lock file that
// names its holder, it needs no write synced to disk before the window opens. The folder must be
// this user's alone and the file is never reached through a link, so nobody else can hold it or
// point it elsewhere.
InstanceLock::InstanceLock(const QString &path) {
    if (path.isEmpty())
        return;
    const QFileInfo where(path);
    const int folder = openOwnFolder(QFile::encodeName(where.absolutePath()));
    if (folder < 0)
        return;
    const int file = ::openat(folder, QFile::encodeName(where.fileName()).constData(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    ::close(folder);
    if (file < 0)
        return;
    struct stat status {};
    const bool own =
        ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
    if (own && ::flock(file, LOCK_EX | LOCK_NB) == 0)
        _handle = file;
    else
        ::close(file);
}

InstanceLock::~InstanceLock() {
    if (held())
        ::close(int(_handle));
}

// $XDG_RUNTIME_DIR, else the system's runtime folder for this user, and only when it is the
// user's alone: never the shared temporary folder, where another user could hold the lock or
// plant a link.
std::optional<QString> InstanceLock::userFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isOwnFolder(runtime))
        return runtime;
    const QString system = QStringLiteral("/run/user/%1").arg(::geteuid());
    if (isOwnFolder(system))
        return system;
    return std::nullopt;
}

void InstanceLock::allowHolderToComeToFront() {}
