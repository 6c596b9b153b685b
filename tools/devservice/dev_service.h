#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <optional>

#include "attempt_throttle.h"
#include "digest_admission.h"
#include "password_hash.h"
#include "user_store.h"

class JsonFields;

// What an endpoint answers: an HTTP status and a JSON object ({"error": "..."} on refusal).
struct ServiceReply {
    int status = 200;
    QJsonObject body;
    // Set on a refusal for too many attempts: the seconds until the next one is heard.
    int retryAfterSeconds = 0;

    static ServiceReply ok(QJsonObject body) { return {200, std::move(body)}; }
    static ServiceReply error(int status, const QString &text);
};

struct ServiceSettings {
    // The client version that "/system/check_update" names.
    QString latestVersion;
    int passwordIterations = password_hash::defaultIterations;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // Threads that run password digests; the thread that calls the service never runs one.
    int digestThreads = QThread::idealThreadCount();
    std::chrono::seconds tokenLifetime = std::chrono::days(30);
    // A registration whose one-time code is not confirmed within this time is forgotten.
    std::chrono::seconds registrationLifetime = std::chrono::minutes(15);
    ThrottlePolicy throttle;
    // Digests are admitted only as many as can be expected to end within this time, a margin
    // short of the client's 5 s; and never more than the most at once. Past that, 503.
    std::chrono::milliseconds digestDeadline = std::chrono::seconds(3);
    int mostDigestsUnderWay = 256;
    // The password digests, replaceable so that tests can count or hold them. They run on the
    // digest threads and must not touch anything shared.
    std::function<bool(const QString &key, const QString &stored)> verifyKey =
        password_hash::verify;
    std::function<QString(const QString &key, int iterations)> digestKey = password_hash::make;
};

// The service's behaviour without HTTP: a POST endpoint's name and raw body in, a reply out.
// Nothing a client sends can make it fail other than with a reply. Everything but the password
// digests runs on the thread that calls it, the store included.
class DevService : public QObject {
public:
    static constexpr qsizetype maxBodyBytes = 64 * 1024;

    DevService(UserStore &store, ServiceSettings settings);
    ~DevService() override;

    static QStringList postEndpoints();
    // Completes on the calling thread; log-in and registration only after their digest.
    // `bearerToken` is the token of the request's "Authorization: Bearer" header, if any.
    QCoro::Task<ServiceReply> post(QString endpoint, QByteArray body, QString bearerToken = {});
    ServiceReply checkUpdate(const QString &downloadUrl) const;

private:
    using Handler = QCoro::Task<ServiceReply> (DevService::*)(JsonFields);
    static const QList<QPair<QString, Handler>> &routes();

    QCoro::Task<ServiceReply> registerUser(JsonFields fields);
    QCoro::Task<ServiceReply> verifyRegistration(JsonFields fields);
    QCoro::Task<ServiceReply> login(JsonFields fields);
    QCoro::Task<ServiceReply> autoLogin(JsonFields fields);
    // Takes the identity from the token, never from the body alone.
    QCoro::Task<ServiceReply> acceptLegal(JsonFields fields, QString bearerToken);
    // The owner of a token that is known and not expired; an expired one is forgotten.
    std::optional<UserRecord> tokenUser(const QString &token, bool *failed);

    // The user as stored, unless it is a registration left unconfirmed for too long, which is
    // removed so that its identifier is free again; nullopt at once for an identifier of a form
    // no registration has. A database failure sets *failed.
    std::optional<UserRecord> activeUser(const QString &login, bool *failed);
    // The refusal for an identifier that is blocked or already has a digest under way.
    std::optional<ServiceReply> throttled(const QString &login) const;
    // Counts a failed attempt against the identifier.
    void countFailure(const QString &login);
    // The time step of the code, when it is one of the user's current codes.
    std::optional<qint64> matchingCodeStep(const UserRecord &user, const QString &code) const;
    QJsonObject profile(const UserRecord &user) const;
    ServiceReply profileWithNewToken(const UserRecord &user);

    UserStore &_store;
    ServiceSettings _settings;
    AttemptThrottle _throttle;
    DigestAdmission _digestAdmission;
    // Stands in for the stored digest of an unknown identifier, so that it costs the same work.
    QString _absentUserDigest;
    // One digest at a time per identifier: parallel guesses would outrun the throttle.
    QSet<QString> _digestsUnderWay;
    QThreadPool _digestPool;
};
