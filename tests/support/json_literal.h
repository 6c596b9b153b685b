#pragma once

#include <QByteArray>

// JSON written with single quotes, e.g. jsonLiteral("{'error':'X'}"), so that test tables stay
// readable without raw strings (which Qt's moc 6.4 misreads when they hold "//").
inline QByteArray jsonLiteral(const char *singleQuoted) {
    return QByteArray(singleQuoted).replace('\'', '"');
}
