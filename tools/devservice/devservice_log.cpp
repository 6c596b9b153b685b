/*
 * Defines the logging category, with debug messages off until a filter rule enables them.
 */
#include "devservice_log.h"

Q_LOGGING_CATEGORY(lcDevService, "drovik.devservice", QtInfoMsg)
