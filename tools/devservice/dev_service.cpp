#include "dev_service.h"

#include <QUrl>
#include <algorithm>

#include "devservice_log.h"
#include "json_fields.h"
#include "registration_form.h"
#include "service_texts.h"
#include "session_token.h"
#include "totp.h"
#include "user_store.h"

namespace {

enum Status {
    badRequest = 400,
    unauthorized = 401,
    notFound = 404,
    conflict = 409,
    payloadTooLarge = 413,
    internalError = 500
};

QString enrolmentUri(const QString &login, const QString &secret) {
    return QStringLiteral("otpauth://totp/Drovik%20OS:%1?secret=%2&issuer=Drovik%20OS")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(login)), secret);
}

} // namespace

ServiceReply ServiceReply::error(int status, const QString &text) {
    return {status, QJsonObject{{QStringLiteral("error"), text}}};
}

DevService::DevService(UserStore &store, ServiceSettings settings)
    : _store(store)
    , _settings(std::move(settings)) {}

const QList<QPair<QString, DevService::Handler>> &DevService::routes() {
    static const QList<QPair<QString, Handler>> table = {
        {QStringLiteral("auto_login"), &DevService::autoLogin},
        {QStringLiteral("login"), &DevService::login},
        {QStringLiteral("register"), &DevService::registerUser},
        {QStringLiteral("register/verify"), &DevService::verifyRegistration},
        {QStringLiteral("legal/accept"), &DevService::acceptLegal},
    };
    return table;
}

QStringList DevService::postEndpoints() {
    QStringList names;
    for (const auto &route : routes())
        names << route.first;
    return names;
}

ServiceReply DevService::post(const QString &endpoint, const QByteArray &body) {
    const auto &table = routes();
    const auto route = std::find_if(table.begin(), table.end(),
                                    [&](const auto &entry) { return entry.first == endpoint; });
    if (route == table.end())
        return ServiceReply::error(notFound, texts::unknownEndpoint);
    if (body.size() > maxBodyBytes)
        return ServiceReply::error(payloadTooLarge, texts::bodyTooLarge);
    std::optional<JsonFields> fields = JsonFields::parse(body);
    if (!fields)
        return ServiceReply::error(badRequest, texts::notAnObject);
    return (this->*route->second)(*fields);
}

ServiceReply DevService::checkUpdate(const QString &downloadUrl) const {
    return ServiceReply::ok({{QStringLiteral("latest_version"), _settings.latestVersion},
                             {QStringLiteral("download_url"), downloadUrl}});
}

ServiceReply DevService::registerUser(JsonFields &fields) {
    RegistrationForm form;
    form.login = normalisedLogin(fields.text(QStringLiteral("login")));
    form.password = fields.text(QStringLiteral("password"));
    form.firstName = fields.text(QStringLiteral("first_name")).trimmed();
    form.lastName = fields.optionalText(QStringLiteral("last_name")).value_or(QString()).trimmed();
    form.birthDate = fields.text(QStringLiteral("birth_date")).trimmed();
    form.telegram = fields.optionalText(QStringLiteral("telegram")).value_or(QString()).trimmed();
    if (!fields.ok())
        return ServiceReply::error(badRequest, fields.error());
    if (const QString refusal = registrationError(form, _settings.now().toLocalTime().date());
        !refusal.isEmpty())
        return ServiceReply::error(badRequest, refusal);

    bool failed = false;
    if (_store.findUser(form.login, &failed))
        return ServiceReply::error(conflict, texts::loginTaken);
    if (failed)
        return ServiceReply::error(internalError, texts::internalFailure);

    UserRecord user;
    user.login = form.login;
    user.passwordHash = password_hash::make(form.password, _settings.passwordIterations);
    user.firstName = form.firstName;
    user.lastName = form.lastName;
    user.birthDate = form.birthDate;
    user.telegram = form.telegram;
    user.totpSecret = totp::base32Encode(totp::newSecret());
    switch (_store.addUser(user)) {
    case UserStore::AddOutcome::added:
        break;
    case UserStore::AddOutcome::duplicate:
        return ServiceReply::error(conflict, texts::loginTaken);
    case UserStore::AddOutcome::failed:
        return ServiceReply::error(internalError, texts::internalFailure);
    }
    qCInfo(lcDevService).noquote() << "registered" << user.login;
    return ServiceReply::ok(
        {{QStringLiteral("totp_uri"), enrolmentUri(user.login, user.totpSecret)}});
}

ServiceReply DevService::verifyRegistration(JsonFields &fields) {
    const QString login = normalisedLogin(fields.text(QStringLiteral("login")));
    const QString code = fields.text(QStringLiteral("code")).trimmed();
    if (!fields.ok())
        return ServiceReply::error(badRequest, fields.error());
    auto found = registeredUser(login);
    if (const auto *refusal = std::get_if<ServiceReply>(&found))
        return *refusal;
    UserRecord *user = std::get_if<UserRecord>(&found);
    // Once enabled, a code alone must not hand out tokens: that is the log-in's job, with the key.
    if (user->totpEnabled)
        return ServiceReply::error(conflict, texts::alreadyVerified);
    if (!codeMatches(*user, code))
        return ServiceReply::error(unauthorized, texts::wrongCode);
    if (!_store.enableTotp(login))
        return ServiceReply::error(internalError, texts::internalFailure);
    user->totpEnabled = true;
    qCInfo(lcDevService).noquote() << "second factor enabled for" << login;
    return profileWithNewToken(*user);
}

ServiceReply DevService::login(JsonFields &fields) {
    const QString login = normalisedLogin(fields.text(QStringLiteral("login")));
    const QString password = fields.text(QStringLiteral("password"));
    const QString code =
        fields.optionalText(QStringLiteral("totp_code")).value_or(QString()).trimmed();
    if (!fields.ok())
        return ServiceReply::error(badRequest, fields.error());
    bool failed = false;
    const std::optional<UserRecord> user = _store.findUser(login, &failed);
    if (failed)
        return ServiceReply::error(internalError, texts::internalFailure);
    // One answer for an unknown identifier and a wrong key, so neither is confirmed alone.
    if (!user || !password_hash::verify(password, user->passwordHash))
        return ServiceReply::error(unauthorized, texts::wrongCredentials);
    if (user->totpEnabled) {
        if (code.isEmpty())
            return ServiceReply::error(unauthorized, texts::codeRequired);
        if (!codeMatches(*user, code))
            return ServiceReply::error(unauthorized, texts::wrongCode);
    }
    qCInfo(lcDevService).noquote() << login << "logged in";
    return profileWithNewToken(*user);
}

ServiceReply DevService::autoLogin(JsonFields &fields) {
    const QString token = fields.text(QStringLiteral("token"));
    if (!fields.ok())
        return ServiceReply::error(badRequest, fields.error());
    bool failed = false;
    const std::optional<QString> login =
        _store.loginForTokenDigest(session_token::digest(token), &failed);
    std::optional<UserRecord> user;
    if (login && !failed)
        user = _store.findUser(*login, &failed);
    if (failed)
        return ServiceReply::error(internalError, texts::internalFailure);
    if (!user)
        return ServiceReply::error(unauthorized, texts::unknownToken);
    qCInfo(lcDevService).noquote() << user->login << "logged in with a token";
    return ServiceReply::ok(profile(*user));
}

ServiceReply DevService::acceptLegal(JsonFields &fields) {
    const QString login = normalisedLogin(fields.text(QStringLiteral("username")));
    if (!fields.ok())
        return ServiceReply::error(badRequest, fields.error());
    auto found = registeredUser(login);
    if (const auto *refusal = std::get_if<ServiceReply>(&found))
        return *refusal;
    UserRecord *user = std::get_if<UserRecord>(&found);
    if (!_store.recordLegalAcceptance(login))
        return ServiceReply::error(internalError, texts::internalFailure);
    user->legalAccepted = true;
    qCInfo(lcDevService).noquote() << login << "accepted the contract";
    return ServiceReply::ok(profile(*user));
}

std::variant<UserRecord, ServiceReply> DevService::registeredUser(const QString &login) {
    bool failed = false;
    std::optional<UserRecord> user = _store.findUser(login, &failed);
    if (failed)
        return ServiceReply::error(internalError, texts::internalFailure);
    if (!user)
        return ServiceReply::error(notFound, texts::unknownUser);
    return *user;
}

bool DevService::codeMatches(const UserRecord &user, const QString &code) const {
    const std::optional<QByteArray> secret = totp::base32Decode(user.totpSecret);
    return secret && totp::matches(*secret, code, _settings.now().toSecsSinceEpoch());
}

QJsonObject DevService::profile(const UserRecord &user) const {
    QJsonObject profile{{QStringLiteral("username"), user.login},
                        {QStringLiteral("level"), user.level},
                        {QStringLiteral("first_name"), user.firstName},
                        {QStringLiteral("legal_accepted"), user.legalAccepted}};
    // Without a surname the console shows its own placeholder rather than a blank.
    if (!user.lastName.isEmpty())
        profile.insert(QStringLiteral("last_name"), user.lastName);
    return profile;
}

ServiceReply DevService::profileWithNewToken(const UserRecord &user) {
    const QString token = session_token::issue();
    if (!_store.addTokenDigest(session_token::digest(token), user.login))
        return ServiceReply::error(internalError, texts::internalFailure);
    QJsonObject reply = profile(user);
    reply.insert(QStringLiteral("token"), token);
    return ServiceReply::ok(reply);
}
