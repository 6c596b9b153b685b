#include "platform/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// An advisory lock on the file, held while the descriptor stays open. Unlike a lock file that
// names its holder, it needs no write synced to disk before the window opens.
InstanceLock::InstanceLock(const QString &path) {
    const int file = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
    if (file < 0)
        return;
    if (::flock(file, LOCK_EX | LOCK_NB) == 0)
        _handle = file;
    else
        ::close(file);
}

InstanceLock::~InstanceLock() {
    if (held())
        ::close(int(_handle));
}

QString InstanceLock::userFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

void InstanceLock::allowHolderToComeToFront() {}
