#include "core/logout.h"

#include "services/secure_storage.h"

QCoro::Task<LogoutResult> logout(SecureStorage &storage, QString sessionToken) {
    try {
        co_await storage.deleteToken(sessionToken);
    } catch (const SecureStorageError &) {
        co_return LogoutResult::tokenKept;
    }
    co_return LogoutResult::tokenDeleted;
}
