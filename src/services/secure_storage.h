#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

// A store that fails (locked, missing, timed out) reports it by throwing this from the awaited
// call; the callers decide what a failure means for them.
class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the values live. The product uses the desktop's secret service; tests swap in memory.
class SecureStoreBackend {
public:
    virtual ~SecureStoreBackend() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

// The log-in token kept between runs, in the backend it holds. Apart from the backend it keeps
// only where the digest of a refused token goes. A call made on it must end before it goes.
class SecureStorage {
public:
    static inline const QString tokenKey = QStringLiteral("drovik_core_auth_token");

    // Where the digest of a refused token is kept unless another place is given.
    static QString defaultRefusalMarkerPath();

    explicit SecureStorage(std::unique_ptr<SecureStoreBackend> backend,
                           QString refusalMarkerPath = defaultRefusalMarkerPath());
    SecureStorage(const SecureStorage &) = delete;
    SecureStorage &operator=(const SecureStorage &) = delete;

    // A token that a removal or a write left behind against the flow's belief (a locked keyring
    // that says it removed, a write that failed after all) is refused here: it is removed if the
    // store now lets it, and yields absent either way.
    QCoro::Task<std::optional<QString>> getToken();

    // The store's answer to a read of the token, asked for before the token is wanted: its value
    // or why the read failed. Nothing is reported or acted on until getToken takes it.
    struct Answer {
        std::optional<QString> value;
        std::optional<SecureStorageError> failure;
    };
    // Asks the store now; never throws. A task dropped unawaited still ends on its own.
    QCoro::Task<Answer> askForToken();
    // getToken() on an answer asked for earlier: the failure is reported and a refused token is
    // handled now, as if the store had been asked now.
    QCoro::Task<std::optional<QString>> getToken(QCoro::Task<Answer> asked);
    // A write that fails refuses the token from then on, in case the store kept it after all.
    QCoro::Task<> saveToken(QString token);
    // A removal that fails refuses `storedValue` from then on, so that the next start does not
    // log in with it.
    QCoro::Task<> deleteToken(QString storedValue = {});

private:
    const std::unique_ptr<SecureStoreBackend> _backend;
    const QString _refusalMarkerPath;
};
