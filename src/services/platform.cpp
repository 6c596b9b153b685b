#include "services/platform.h"

#include <QCoreApplication>

QString Platform::applicationVersion() const {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        throw PlatformError("the application version is not set");
    return version;
}

void Platform::exitProcess(int code) {
    QCoreApplication::exit(code);
}
