/*
 * Keeps the log-in token under one fixed key in the installed backend, which is a KeychainBackend
 * unless setBackend has supplied another. The token calls hand the backend's own task straight to
 * the caller, so its exceptions surface when that task is awaited.
 */
#include "services/secure_storage.h"

#include "services/keychain_backend.h"

namespace {

std::unique_ptr<SecureStoreBackend> &installedBackend() {
    static std::unique_ptr<SecureStoreBackend> backend;
    return backend;
}

} // namespace

// Destroys the former backend, whose unfinished tasks may still use its members; let them end
// first. After a null, the next backend() call creates the default.
void SecureStorage::setBackend(std::unique_ptr<SecureStoreBackend> backend) {
    installedBackend() = std::move(backend);
}

SecureStoreBackend &SecureStorage::backend() {
    auto &backend = installedBackend();
    if (!backend)
        backend = std::make_unique<KeychainBackend>();
    return *backend;
}

QCoro::Task<std::optional<QString>> SecureStorage::getToken() {
    return backend().read(tokenKey);
}

QCoro::Task<> SecureStorage::saveToken(QString token) {
    return backend().write(tokenKey, token);
}

QCoro::Task<> SecureStorage::deleteToken() {
    return backend().remove(tokenKey);
}
