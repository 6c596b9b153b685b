#pragma once

#include <QLoggingCategory>
#include <QString>

// Requests and outcomes only: bodies, passwords, codes, secrets and tokens are never logged.
Q_DECLARE_LOGGING_CATEGORY(lcDevService)

// Text from a client as it may be logged: one line, nothing a terminal would act on, and not
// longer than a line of the log should be. Control and other unprintable characters are written
// as \xNN or \uNNNN, and a backslash as \\, so the original can be read back.
QString loggable(const QString &text);
