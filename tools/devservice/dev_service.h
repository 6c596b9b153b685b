#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <variant>

#include "password_hash.h"
#include "user_store.h"

class JsonFields;

// What an endpoint answers: an HTTP status and a JSON object ({"error": "..."} on refusal).
struct ServiceReply {
    int status = 200;
    QJsonObject body;

    static ServiceReply ok(QJsonObject body) { return {200, std::move(body)}; }
    static ServiceReply error(int status, const QString &text);
};

struct ServiceSettings {
    // The client version that "/system/check_update" names.
    QString latestVersion;
    int passwordIterations = password_hash::defaultIterations;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
};

// The service's behaviour without HTTP: a POST endpoint's name and raw body in, a reply out.
// Nothing a client sends can make it fail other than with a reply.
class DevService {
public:
    static constexpr qsizetype maxBodyBytes = 64 * 1024;

    DevService(UserStore &store, ServiceSettings settings);

    static QStringList postEndpoints();
    ServiceReply post(const QString &endpoint, const QByteArray &body);
    ServiceReply checkUpdate(const QString &downloadUrl) const;

private:
    using Handler = ServiceReply (DevService::*)(JsonFields &);
    static const QList<QPair<QString, Handler>> &routes();

    ServiceReply registerUser(JsonFields &fields);
    ServiceReply verifyRegistration(JsonFields &fields);
    ServiceReply login(JsonFields &fields);
    ServiceReply autoLogin(JsonFields &fields);
    ServiceReply acceptLegal(JsonFields &fields);

    // The user the request names, or the refusal when there is none.
    std::variant<UserRecord, ServiceReply> registeredUser(const QString &login);
    bool codeMatches(const UserRecord &user, const QString &code) const;
    QJsonObject profile(const UserRecord &user) const;
    ServiceReply profileWithNewToken(const UserRecord &user);

    UserStore &_store;
    ServiceSettings _settings;
};
