#include "platform/private_folder.h"

#include <QTemporaryDir>

// QTemporaryDir makes its folder with mode 0700 under a fresh name (mkdtemp).
QString makeOwnerOnlyFolder(const QString &parent, const QString &namePrefix) {
    QTemporaryDir folder(parent + QLatin1Char('/') + namePrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid())
        return {};
    folder.setAutoRemove(false);
    return folder.path();
}
