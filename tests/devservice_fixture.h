#pragma once

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "dev_service.h"
#include "totp.h"
#include "user_store.h"

// A dev service over a fresh database in a temporary folder, with a clock the test sets.
// Passwords are hashed with few iterations so that the tests stay fast.
struct DevServiceFixture {
    QTemporaryDir folder;
    static QDateTime startTime() { return QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC); }

    QDateTime now = startTime();
    std::unique_ptr<UserStore> store;
    std::unique_ptr<DevService> service;

    QString databasePath() const { return folder.filePath(QStringLiteral("users.sqlite")); }

    // Opens (or reopens, as after a restart) the service on the same database.
    bool start(const QString &latestVersion = QStringLiteral("1.0.0")) {
        service.reset();
        store = std::make_unique<UserStore>(databasePath());
        if (store->open())
            return false;
        ServiceSettings settings;
        settings.latestVersion = latestVersion;
        settings.passwordIterations = 1000;
        settings.now = [this] { return now; };
        service = std::make_unique<DevService>(*store, settings);
        return true;
    }

    ServiceReply post(const QString &endpoint, const QJsonObject &body) {
        return service->post(endpoint, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    QString codeNow(const QByteArray &secret, int stepOffset = 0) const {
        return totp::codeAt(secret, now.toSecsSinceEpoch() + stepOffset * totp::stepSeconds);
    }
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
