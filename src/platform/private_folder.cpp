#include "platform/private_folder.h"

#include <QDir>

PrivateFolder::~PrivateFolder() {
    if (!_kept)
        discard();
}

QString PrivateFolder::path() {
    if (_path.isEmpty()) {
        _path = makeOwnerOnlyFolder(QDir::tempPath(), QStringLiteral("drovik-"));
        _kept = false;
    }
    return _path;
}

void PrivateFolder::discard() {
    if (!_path.isEmpty())
        QDir(_path).removeRecursively();
    _path.clear();
}

void PrivateFolder::keepFor(const QString &file) {
    if (!_path.isEmpty() && file.startsWith(_path + QLatin1Char('/')))
        _kept = true;
}
