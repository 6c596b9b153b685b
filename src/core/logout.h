#pragma once

#include <QCoroTask>

// What a log-out did to the stored token.
enum class LogoutResult { tokenDeleted, tokenKept };

// Ends the operator's session by deleting the stored token. A store that refuses keeps the
// token, and with it the session.
QCoro::Task<LogoutResult> logout();
