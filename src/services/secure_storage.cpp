/*
 * Keeps the token in the backend, backed by a marker file with the SHA-256 digest of one token
 * that must not be used again. A failed write or removal puts the digest of a non-empty token
 * there, and getToken answers a stored token that matches it with no token. The marker goes once
 * the backend has removed the token or has stored the very token it names. Failures are reported
 * and passed on to the caller, except that of the removal getToken itself makes for a refused
 * token.
 */
#include "services/secure_storage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "services/diagnostic_output.h"

namespace {

QByteArray digestOf(const QString &token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// 64 is the length of a SHA-256 digest in hex: 32 bytes, two digits each. A missing or unreadable
// marker gives an empty array, which isRefused takes as nothing refused.
QByteArray refusedDigest(const QString &markerPath) {
    QFile marker(markerPath);
    return marker.open(QIODevice::ReadOnly) ? marker.read(64) : QByteArray();
}

// Only a digest: the marker tells nothing of the token.
void refuse(const QString &markerPath, const QString &token) {
    if (token.isEmpty())
        return;
    QDir().mkpath(QFileInfo(markerPath).absolutePath());
    // QSaveFile replaces the marker only on commit, so a write that breaks off leaves the earlier
    // digest whole.
    QSaveFile marker(markerPath);
    if (marker.open(QIODevice::WriteOnly)) {
        marker.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        marker.write(digestOf(token));
        marker.commit();
    }
}

// One line naming why the store failed (locked, no secret service, no session bus, timed out);
// the operator's message stays as it is.
void reportFailure(const char *job, const SecureStorageError &error) {
    printDiagnosticLine(QStringLiteral("[DEBUG_DROVIK] ХРАНИЛИЩЕ КЛЮЧЕЙ: %1: %2")
                            .arg(QLatin1String(job), QString::fromUtf8(error.what())));
}

bool isRefused(const QString &markerPath, const QString &token) {
    const QByteArray refused = refusedDigest(markerPath);
    return !refused.isEmpty() && refused == digestOf(token);
}

} // namespace

QString SecureStorage::defaultRefusalMarkerPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/drovik/refused-token");
}

SecureStorage::SecureStorage(std::unique_ptr<SecureStoreBackend> backend, QString refusalMarkerPath)
    : _backend(std::move(backend))
    , _refusalMarkerPath(std::move(refusalMarkerPath)) {}

QCoro::Task<std::optional<QString>> SecureStorage::getToken() {
    co_return co_await getToken(askForToken());
}

QCoro::Task<SecureStorage::Answer> SecureStorage::askForToken() {
    Answer answer;
    try {
        answer.value = co_await _backend->read(tokenKey);
    } catch (const SecureStorageError &error) {
        answer.failure = error;
    }
    co_return answer;
}

QCoro::Task<std::optional<QString>> SecureStorage::getToken(QCoro::Task<Answer> asked) {
    const Answer answer = co_await std::move(asked);
    if (answer.failure) {
        reportFailure("read", *answer.failure);
        throw *answer.failure;
    }
    const std::optional<QString> &token = answer.value;
    if (!token || !isRefused(_refusalMarkerPath, *token))
        co_return token;
    try {
        co_await _backend->remove(tokenKey);
        QFile::remove(_refusalMarkerPath);
    } catch (const SecureStorageError &) {
        // Still refused; the next start tries again.
    }
    co_return std::nullopt;
}

QCoro::Task<> SecureStorage::saveToken(QString token) {
    try {
        co_await _backend->write(tokenKey, token);
    } catch (const SecureStorageError &error) {
        reportFailure("write", error);
        refuse(_refusalMarkerPath, token);
        throw;
    }
    // Left in place, a marker for this token would make getToken drop the value just stored. One
    // that names another token stays.
    if (isRefused(_refusalMarkerPath, token))
        QFile::remove(_refusalMarkerPath);
}

QCoro::Task<> SecureStorage::deleteToken(QString storedValue) {
    try {
        co_await _backend->remove(tokenKey);
    } catch (const SecureStorageError &error) {
        reportFailure("remove", error);
        refuse(_refusalMarkerPath, storedValue);
        throw;
    }
    // Reached only when the removal did not throw, so the digest is dropped whichever token it
    // names.
    QFile::remove(_refusalMarkerPath);
}
