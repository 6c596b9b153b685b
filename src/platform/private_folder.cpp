#include "platform/private_folder.h"

#include <QDir>

QString PrivateFolder::path() {
    if (!_folder) {
        auto folder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/drovik-XXXXXX"));
        if (!folder->isValid() || !restrictToOwner(folder->path()))
            return {};
        _folder = std::move(folder);
    }
    return _folder->path();
}

void PrivateFolder::discard() {
    _folder.reset();
}

void PrivateFolder::keepFor(const QString &file) {
    if (_folder && file.startsWith(_folder->path() + QLatin1Char('/')))
        _folder->setAutoRemove(false);
}
