#pragma once

#include <QLoggingCategory>

// Requests and outcomes only: bodies, passwords, codes, secrets and tokens are never logged.
Q_DECLARE_LOGGING_CATEGORY(lcDevService)
