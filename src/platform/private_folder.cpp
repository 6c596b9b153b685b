#include "platform/private_folder.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const QString namePrefix = QStringLiteral("drovik-");

} // namespace

PrivateFolder::~PrivateFolder() {
    if (!_kept)
        discard();
}

QString PrivateFolder::path() {
    if (_path.isEmpty()) {
        _path = makeOwnerOnlyFolder(QDir::tempPath(), namePrefix);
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

int PrivateFolder::removeStale(const QString &parent) {
    // The fresh part that makeOwnerOnlyFolder draws: six letters or digits on Linux, up to
    // thirteen on Windows. Other tools' folders of the prefix carry a dot or a dash.
    static const QRegularExpression freshName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(namePrefix) + QStringLiteral("[A-Za-z0-9]{6,13}")));
    const QDir folder(parent);
    int removed = 0;
    const QStringList names =
        folder.entryList({namePrefix + QLatin1Char('*')},
                         QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (freshName.match(name).hasMatch() && isOwnerOnlyFolder(path) &&
            QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}
