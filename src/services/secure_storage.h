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

// The log-in token kept between runs. Stateless apart from the backend it talks to.
class SecureStorage {
public:
    static inline const QString tokenKey = QStringLiteral("drovik_core_auth_token");

    static QCoro::Task<std::optional<QString>> getToken();
    static QCoro::Task<> saveToken(QString token);
    static QCoro::Task<> deleteToken();

    static void setBackend(std::unique_ptr<SecureStoreBackend> backend);
    static SecureStoreBackend &backend();
};
