#pragma once

#include <QByteArray>

// Bytes from the operating system's random source, for salts, secrets and tokens.
QByteArray randomBytes(qsizetype count);
