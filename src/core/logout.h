#pragma once

#include <QCoroTask>

class SecureStorage;

// What a log-out did to the stored token.
enum class LogoutResult { tokenDeleted, tokenKept };

// Ends the operator's session by deleting the stored token. A store that refuses keeps the
// token, and with it the session.
// A store that refuses keeps the token; it is refused at the next start all the same
// (`sessionToken` is the one stored).
QCoro::Task<LogoutResult> logout(SecureStorage &storage, QString sessionToken);
