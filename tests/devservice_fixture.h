#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

#include "dev_service.h"
#include "password_hash.h"
#include "totp.h"
#include "user_store.h"

// A dev service over a fresh database in a temporary folder, with a clock the test sets and a
// count of the key digests it runs. Passwords are hashed with few iterations so that the tests
// stay fast; a test may change the settings before start().
struct DevServiceFixture {
    QTemporaryDir folder;
    static QDateTime startTime() { return QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC); }

    QDateTime now = startTime();
    ServiceSettings settings = fastSettings();
    // Key checks against a stored digest (log-ins), counted on the digest threads.
    std::shared_ptr<std::atomic<int>> keyChecks = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<UserStore> store;
    std::unique_ptr<DevService> service;

    static ServiceSettings fastSettings() {
        ServiceSettings settings;
        settings.passwordIterations = 1000;
        settings.digestThreads = 2;
        return settings;
    }

    QString databasePath() const { return folder.filePath(QStringLiteral("users.sqlite")); }

    // Opens (or reopens, as after a restart) the service on the same database.
    bool start(const QString &latestVersion = QStringLiteral("1.0.0")) {
        service.reset();
        store = std::make_unique<UserStore>(databasePath());
        if (store->open())
            return false;
        ServiceSettings running = settings;
        running.latestVersion = latestVersion;
        running.now = [this] { return now; };
        running.verifyKey = [count = keyChecks, check = settings.verifyKey](const QString &key,
                                                                            const QString &stored) {
            ++*count;
            return check(key, stored);
        };
        service = std::make_unique<DevService>(*store, running);
        return true;
    }

    // Waits for the reply with the event loop turning, as the digests answer through it.
    ServiceReply postRaw(const QString &endpoint, const QByteArray &body,
                         const QString &bearerToken = {}) {
        return QCoro::waitFor(service->post(endpoint, body, bearerToken));
    }
    ServiceReply post(const QString &endpoint, const QJsonObject &body,
                      const QString &bearerToken = {}) {
        return postRaw(endpoint, QJsonDocument(body).toJson(QJsonDocument::Compact), bearerToken);
    }

    QString codeNow(const QByteArray &secret, int stepOffset = 0) const {
        return totp::codeAt(secret, now.toSecsSinceEpoch() + stepOffset * totp::stepSeconds);
    }
};

// Holds every key check until the test lets it go. All are let go at the end, even on failure,
// or the service's end would wait for a held digest for ever.
struct HeldDigests {
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    ~HeldDigests() { gate->release(1000); }
    void holdIn(ServiceSettings &settings) const {
        settings.verifyKey = [gate = gate](const QString &key, const QString &stored) {
            gate->acquire();
            return password_hash::verify(key, stored);
        };
    }
    void release(int count) const { gate->release(count); }
};

inline QJsonObject registrationBody(const QString &login = QStringLiteral("alice")) {
    return {{QStringLiteral("login"), login},
            {QStringLiteral("password"), QStringLiteral("correct horse")},
            {QStringLiteral("first_name"), QStringLiteral("Алиса")},
            {QStringLiteral("last_name"), QStringLiteral("Иванова")},
            {QStringLiteral("birth_date"), QStringLiteral("01.02.1990")},
            {QStringLiteral("telegram"), QStringLiteral("@alice")}};
}

// The secret of an enrolment link "otpauth://totp/Drovik%20OS:<login>?secret=...&issuer=...",
// empty when the link does not have that form.
inline QByteArray secretOfEnrolmentUri(const QString &uri) {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("otpauth://totp/Drovik%20OS:[a-z0-9_.-]+\\?secret=([A-Z2-7]+)"
                       "&issuer=Drovik%20OS")));
    const QRegularExpressionMatch match = form.match(uri);
    if (!match.hasMatch())
        return {};
    return totp::base32Decode(match.captured(1)).value_or(QByteArray());
}
