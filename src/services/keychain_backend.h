#pragma once

#include <chrono>

#include "services/secure_storage.h"

// The desktop's secret service through QtKeychain, never its plain-text fallback. Every job has a
// deadline: a locked keyring may otherwise wait forever on a prompt nobody sees.
class KeychainBackend final : public SecureStoreBackend {
public:
    static inline const QString serviceName = QStringLiteral("drovik");
    static constexpr std::chrono::milliseconds defaultJobDeadline{10000};

    // `keyPrefix` goes before every key, for a store that names an entry by its key alone.
    explicit KeychainBackend(std::chrono::milliseconds jobDeadline = defaultJobDeadline,
                             QString keyPrefix = {})
        : _jobDeadline(jobDeadline)
        , _keyPrefix(std::move(keyPrefix)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    const std::chrono::milliseconds _jobDeadline;
    const QString _keyPrefix;
};
