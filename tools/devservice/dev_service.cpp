/*
 * Answers the service's POST requests for registration, log-in and acceptance of the contract, and
 * its update check. A request enters through post(), which picks a handler from routes(); the
 * handler reads its fields, checks them against the store and ends in a ServiceReply. Only a
 * password digest makes a handler wait: admission comes first, the work runs on _digestPool, and
 * the service may be gone when the handler resumes. The throttle and the set of digests under way
 * tie separate requests together, so attempts on one identifier are limited across log-in and code
 * verification.
 */
#include "dev_service.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent>
#include <algorithm>

#include "cpu_slices.h"
#include "devservice_log.h"
#include "json_fields.h"
#include "protocol/service_protocol.h"
#include "registration_form.h"
#include "service_texts.h"
#include "session_token.h"
#include "totp.h"
#include "user_store.h"

namespace {

enum Status {
    badRequest = 400,
    unauthorized = 401,
    forbidden = 403,
    notFound = 404,
    conflict = 409,
    payloadTooLarge = 413,
    tooManyRequests = 429,
    internalError = 500,
    serviceUnavailable = 503
};

// Both values go into one arg() call on purpose. A '+' in the login is encoded as %2B, and a
// second, chained arg() would take its %2 for a place marker and put the secret there.
QString enrolmentUri(const QString &login, const QString &secret) {
    return QStringLiteral("otpauth://totp/Drovik%20OS:%1?secret=%2&issuer=Drovik%20OS")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(login)), secret);
}

// The same wait goes into the text for the user and into retryAfterSeconds for the client, so the
// two cannot disagree.
ServiceReply retryLater(int status, const QString &text, std::chrono::seconds wait) {
    ServiceReply reply = ServiceReply::error(status, text.arg(wait.count()));
    reply.retryAfterSeconds = int(wait.count());
    return reply;
}

ServiceReply tooManyAttempts(std::chrono::seconds wait) {
    return retryLater(tooManyRequests, texts::tooManyAttempts, wait);
}

ServiceReply tooBusy(std::chrono::seconds wait) {
    return retryLater(serviceUnavailable, texts::serviceBusy, wait);
}

// A well-formed digest that no key matches, with the iteration count of real ones.
QString absentUserDigest(int iterations) {
    const QByteArray salt(16, '\x5a');
    const QByteArray digest(32, '\0');
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64()));
}

// Runs a digest on the pool; its result comes with the time it ran. The threads run only on
// time nothing else wants, so that cheap requests are answered at once while digests are under
// way.
template <typename Function, typename... Args>
auto onDigestThread(QThreadPool &pool, Function function, Args... args) {
    // The function and its arguments are copied into the task, so the digest thread reads neither
    // the service's settings nor the waiting handler's variables.
    return QtConcurrent::run(&pool, [function = std::move(function), args...] {
        // Initialised once per pool thread, by the first digest that runs on it. It has to stand
        // inside the task: outside, it would put the calling thread, the event loop's, into the
        // idle class.
        thread_local const bool backgroundTurns = (cpu_slices::preferBackgroundTurns(), true);
        (void)backgroundTurns;
        // Started on the digest thread, so the time spent queueing for a thread is not counted in
        // what the admission is told.
        QElapsedTimer clock;
        clock.start();
        auto result = function(args...);
        return std::pair(std::move(result), std::chrono::nanoseconds(clock.nsecsElapsed()));
    });
}

} // namespace

ServiceReply ServiceReply::error(int status, const QString &text) {
    return {status, QJsonObject{{protocol::field::error, text}}};
}

// The parameter has been moved from once _settings is built, so the later members read _settings
// instead; it must be declared before them, as members are built in order of declaration. A thread
// count of 0 or less becomes 1, for the admission and the pool alike.
DevService::DevService(UserStore &store, ServiceSettings settings)
    : _store(store)
    , _settings(std::move(settings))
    , _throttle(_settings.throttle)
    , _digestAdmission(std::max(1, _settings.digestThreads), _settings.digestDeadline,
                       _settings.mostDigestsUnderWay)
    , _absentUserDigest(absentUserDigest(_settings.passwordIterations)) {
    _digestPool.setMaxThreadCount(std::max(1, _settings.digestThreads));
}

// Digests under way are waited for, not abandoned. A handler that resumes afterwards finds its
// QPointer null and returns without touching the service.
DevService::~DevService() {
    _digestPool.waitForDone();
}

// One table serves both dispatch and postEndpoints(), so an endpoint added here is listed and
// answered together. A null handler is not an unfinished entry: post() sends it to acceptLegal(),
// whose signature does not fit Handler.
const QList<QPair<QString, DevService::Handler>> &DevService::routes() {
    static const QList<QPair<QString, Handler>> table = {
        {protocol::endpoint::autoLogin, &DevService::autoLogin},
        {protocol::endpoint::login, &DevService::login},
        {protocol::endpoint::registration, &DevService::registerUser},
        {protocol::endpoint::verifyRegistration, &DevService::verifyRegistration},
        {protocol::endpoint::acceptLegal, nullptr}, // takes the bearer token too: see post()
    };
    return table;
}

QStringList DevService::postEndpoints() {
    QStringList names;
    for (const auto &route : routes())
        names << route.first;
    return names;
}

// The parameters are taken by value because the handler may wait for a digest, and references
// could outlive what the caller passed. The size is checked before parsing, so an oversized body
// costs no JSON work; one of exactly maxBodyBytes is still accepted.
QCoro::Task<ServiceReply> DevService::post(QString endpoint, QByteArray body, QString bearerToken) {
    const auto &table = routes();
    const auto route = std::find_if(table.begin(), table.end(),
                                    [&](const auto &entry) { return entry.first == endpoint; });
    if (route == table.end())
        co_return ServiceReply::error(notFound, texts::unknownEndpoint);
    if (body.size() > maxBodyBytes)
        co_return ServiceReply::error(payloadTooLarge, texts::bodyTooLarge);
    std::optional<JsonFields> fields = JsonFields::parse(body);
    if (!fields)
        co_return ServiceReply::error(badRequest, texts::notAnObject);
    if (!route->second)
        co_return co_await acceptLegal(std::move(*fields), std::move(bearerToken));
    co_return co_await (this->*route->second)(std::move(*fields));
}

ServiceReply DevService::checkUpdate(const QString &downloadUrl) const {
    return ServiceReply::ok({{protocol::field::latestVersion, _settings.latestVersion},
                             {protocol::field::downloadUrl, downloadUrl}});
}

// Registers an unconfirmed user and replies with the enrolment link, not with a token: the first
// token comes from verifyRegistration(). All fields are read before the single ok() check, so none
// may be used until it has passed. The password is left untrimmed, since its outer spaces are part
// of it.
QCoro::Task<ServiceReply> DevService::registerUser(JsonFields fields) {
    RegistrationForm form;
    form.login = normalisedLogin(fields.text(protocol::field::login));
    form.password = fields.text(protocol::field::password);
    form.firstName = fields.text(protocol::field::firstName).trimmed();
    form.lastName = fields.optionalText(protocol::field::lastName).value_or(QString()).trimmed();
    form.birthDate = fields.text(protocol::field::birthDate).trimmed();
    form.telegram = fields.optionalText(protocol::field::telegram).value_or(QString()).trimmed();
    if (!fields.ok())
        co_return ServiceReply::error(badRequest, fields.error());
    if (const QString refusal = registrationError(form, _settings.now().toLocalTime().date());
        !refusal.isEmpty())
        co_return ServiceReply::error(badRequest, refusal);

    bool failed = false;
    // This early look-up spares a digest when the identifier is taken; addUser() below has the
    // final word. It also removes an expired unconfirmed registration, which frees the identifier
    // for this one.
    if (activeUser(form.login, &failed))
        co_return ServiceReply::error(conflict, texts::loginTaken);
    if (failed)
        co_return ServiceReply::error(internalError, texts::internalFailure);

    // Every admitted digest must be reported with finished() once it is done. That is why all
    // cheap refusals stand above this line.
    if (const std::optional<std::chrono::seconds> wait = _digestAdmission.admit())
        co_return tooBusy(*wait);
    // Taken before the wait, because `this` may be destroyed during it. Nothing of the service may
    // be used after the co_await until the pointer has been checked.
    const QPointer<DevService> alive(this);
    const auto [digest, took] = co_await onDigestThread(
        _digestPool, _settings.digestKey, form.password, _settings.passwordIterations);
    if (!alive)
        co_return ServiceReply::error(internalError, texts::internalFailure);
    _digestAdmission.finished(took);

    UserRecord user;
    user.login = form.login;
    user.passwordHash = digest;
    user.firstName = form.firstName;
    user.lastName = form.lastName;
    user.birthDate = form.birthDate;
    user.telegram = form.telegram;
    // Stored as base32 text, the form the enrolment link carries; matchingCodeStep() decodes it
    // again for each check.
    user.totpSecret = totp::base32Encode(totp::newSecret());
    user.createdAt = _settings.now();
    // Another registration of the same identifier may have finished during the digest.
    switch (_store.addUser(user)) {
    case UserStore::AddOutcome::added:
        break;
    case UserStore::AddOutcome::duplicate:
        co_return ServiceReply::error(conflict, texts::loginTaken);
    case UserStore::AddOutcome::failed:
        co_return ServiceReply::error(internalError, texts::internalFailure);
    }
    qCInfo(lcDevService).noquote() << "registered" << user.login;
    co_return ServiceReply::ok(
        {{protocol::field::totpUri, enrolmentUri(user.login, user.totpSecret)}});
}

// Confirms the second factor with a first code and hands out the first token. Nothing here waits
// for a digest, so no other request on this thread comes between the throttle check and the
// counted failure.
QCoro::Task<ServiceReply> DevService::verifyRegistration(JsonFields fields) {
    const QString login = normalisedLogin(fields.text(protocol::field::login));
    const QString code = fields.text(protocol::field::code).trimmed();
    if (!fields.ok())
        co_return ServiceReply::error(badRequest, fields.error());
    if (std::optional<ServiceReply> refusal = throttled(login))
        co_return *refusal;
    bool failed = false;
    std::optional<UserRecord> user = activeUser(login, &failed);
    if (failed)
        co_return ServiceReply::error(internalError, texts::internalFailure);
    // Unknown, unconfirmed and confirmed identifiers get one refusal for a code that does not
    // match, so that the answer does not tell which identifiers exist.
    const std::optional<qint64> step = user ? matchingCodeStep(*user, code) : std::nullopt;
    if (!step) {
        countFailure(login);
        co_return ServiceReply::error(unauthorized, texts::wrongCode);
    }
    // Once enabled, a code alone must not hand out tokens: that is the log-in's job, with the key.
    if (user->totpEnabled)
        co_return ServiceReply::error(conflict, texts::alreadyVerified);
    // The enrolment code is spent like any other: it cannot log in a second time.
    if (!_store.enableTotp(login) || !_store.acceptCodeStep(login, *step))
        co_return ServiceReply::error(internalError, texts::internalFailure);
    // Cleared only after the store has taken both changes; a store failure leaves the earlier
    // failures counted.
    _throttle.recordSuccess(login);
    user->totpEnabled = true;
    qCInfo(lcDevService).noquote() << "second factor enabled for" << login;
    co_return profileWithNewToken(*user);
}

// Checks run from cheap to costly: fields, throttle, look-up, digest, then the code. A right key
// without a code gets codeRequired, which neither counts as a failure nor clears earlier ones, so
// a client can ask for the code in a second step. Only a complete log-in resets the count.
QCoro::Task<ServiceReply> DevService::login(JsonFields fields) {
    const QString login = normalisedLogin(fields.text(protocol::field::login));
    const QString password = fields.text(protocol::field::password);
    const QString code =
        fields.optionalText(protocol::field::totpCode).value_or(QString()).trimmed();
    if (!fields.ok())
        co_return ServiceReply::error(badRequest, fields.error());
    // A blocked identifier costs no digest: the refusal comes before any work.
    if (std::optional<ServiceReply> refusal = throttled(login))
        co_return *refusal;
    bool failed = false;
    std::optional<UserRecord> user = activeUser(login, &failed);
    if (failed)
        co_return ServiceReply::error(internalError, texts::internalFailure);

    // An unknown identifier runs the same digest against a stand-in, so that the time taken
    // does not tell which identifiers exist.
    const QString stored = user ? user->passwordHash : _absentUserDigest;
    // Admission comes before the identifier is marked as under way. The other way round, a busy
    // reply would leave it in the set with nothing to take it out, and throttled() would go on
    // refusing it.
    if (const std::optional<std::chrono::seconds> wait = _digestAdmission.admit())
        co_return tooBusy(*wait);
    // A malformed identifier cannot be guessed into; it is not worth keeping.
    if (wellFormedLogin(login))
        _digestsUnderWay.insert(login);
    const QPointer<DevService> alive(this);
    const auto [keyMatches, took] =
        co_await onDigestThread(_digestPool, _settings.verifyKey, password, stored);
    if (!alive)
        co_return ServiceReply::error(internalError, texts::internalFailure);
    _digestAdmission.finished(took);
    // Removed before any outcome is looked at, so each return below leaves the identifier free for
    // its next attempt.
    _digestsUnderWay.remove(login);

    // One answer for an unknown identifier and a wrong key, so neither is confirmed alone.
    if (!user || !keyMatches) {
        countFailure(login);
        co_return ServiceReply::error(unauthorized, texts::wrongCredentials);
    }
    // Until its first code is confirmed, a registration has no second factor to ask for: the key
    // alone must not stand in for both.
    if (!user->totpEnabled)
        co_return ServiceReply::error(forbidden, texts::enrolmentUnfinished);
    if (code.isEmpty())
        co_return ServiceReply::error(unauthorized, protocol::refusal::codeRequired);
    const std::optional<qint64> step = matchingCodeStep(*user, code);
    if (!step) {
        countFailure(login);
        co_return ServiceReply::error(unauthorized, texts::wrongCode);
    }
    // A code that matches is still refused when the store does not accept its time step, and it
    // counts as a failure like a wrong one.
    if (!_store.acceptCodeStep(login, *step)) {
        countFailure(login);
        co_return ServiceReply::error(unauthorized, texts::codeUsed);
    }
    _throttle.recordSuccess(login);
    qCInfo(lcDevService).noquote() << login << "logged in";
    co_return profileWithNewToken(*user);
}

// Logs in with a token issued earlier. The reply carries no new token and the issue time stays as
// it was, so using a token does not prolong its life.
QCoro::Task<ServiceReply> DevService::autoLogin(JsonFields fields) {
    const QString token = fields.text(protocol::field::token);
    if (!fields.ok())
        co_return ServiceReply::error(badRequest, fields.error());
    const QString digest = session_token::digest(token);
    bool failed = false;
    std::optional<TokenOwner> owner = _store.tokenOwner(digest, &failed);
    // A token ends at the very second its lifetime is over: issued at 12:00:00 with 3600 s, it is
    // refused from 13:00:00 on. It is deleted when next presented.
    if (owner && owner->issuedAt.addSecs(_settings.tokenLifetime.count()) <= _settings.now()) {
        _store.removeTokenDigest(digest);
        owner.reset();
    }
    std::optional<UserRecord> user;
    if (owner && !failed)
        user = activeUser(owner->login, &failed);
    // Checked before the missing user, so that a store failure is answered with 500 and a good
    // token is not called unknown.
    if (failed)
        co_return ServiceReply::error(internalError, texts::internalFailure);
    if (!user)
        co_return ServiceReply::error(unauthorized, texts::unknownToken);
    qCInfo(lcDevService).noquote() << user->login << "logged in with a token";
    co_return ServiceReply::ok(profile(*user));
}

// Finds the owner of a bearer token. An empty result means either no valid token or a store
// failure, so the caller must look at *failed first. It has to point to a bool already set to
// false, because the early return leaves it untouched and it is read below.
std::optional<UserRecord> DevService::tokenUser(const QString &token, bool *failed) {
    if (token.isEmpty())
        return std::nullopt;
    const QString digest = session_token::digest(token);
    std::optional<TokenOwner> owner = _store.tokenOwner(digest, failed);
    if (owner && owner->issuedAt.addSecs(_settings.tokenLifetime.count()) <= _settings.now()) {
        _store.removeTokenDigest(digest);
        owner.reset();
    }
    if (!owner || *failed)
        return std::nullopt;
    return activeUser(owner->login, failed);
}

// Whoever signs proves it with the log-in token: a missing, unknown or expired token is refused,
// and so is a body that names anyone but the token's owner.
QCoro::Task<ServiceReply> DevService::acceptLegal(JsonFields fields, QString bearerToken) {
    const QString login = normalisedLogin(fields.text(protocol::field::username));
    if (!fields.ok())
        co_return ServiceReply::error(badRequest, fields.error());
    // The token proves who signs; a name that is not its owner's is refused.
    bool failed = false;
    const std::optional<UserRecord> user = tokenUser(bearerToken, &failed);
    if (failed)
        co_return ServiceReply::error(internalError, texts::internalFailure);
    if (!user)
        co_return ServiceReply::error(unauthorized, texts::unknownToken);
    // The body's name was normalised above, so a different spelling of the owner's own login is
    // not refused for that alone.
    if (user->login != login)
        co_return ServiceReply::error(forbidden, texts::notTokenOwner);
    if (!_store.recordLegalAcceptance(login))
        co_return ServiceReply::error(internalError, texts::internalFailure);
    qCInfo(lcDevService).noquote() << login << "accepted the contract";
    co_return ServiceReply::ok({{protocol::field::legalAccepted, true}});
}

// Finds a user who still counts as registered, and deletes an unconfirmed registration whose
// lifetime is over. A confirmed user does not expire. With a lifetime of 600 s, a registration is
// returned at 599 s and gone at 600 s, even if the deletion fails. As *failed is not reset here,
// callers start it at false.
std::optional<UserRecord> DevService::activeUser(const QString &login, bool *failed) {
    // No registered identifier has another form: anything else is not worth a query.
    if (!wellFormedLogin(login))
        return std::nullopt;
    std::optional<UserRecord> user = _store.findUser(login, failed);
    if (!user || user->totpEnabled ||
        user->createdAt.addSecs(_settings.registrationLifetime.count()) > _settings.now())
        return user;
    if (_store.removeUnconfirmedUser(login))
        qCInfo(lcDevService).noquote() << "unconfirmed registration of" << login << "expired";
    return std::nullopt;
}

// Gives the refusal for an identifier that has to wait, or nothing when it may try. A malformed
// one passes, since activeUser() will find no user for it and its failures are not counted.
std::optional<ServiceReply> DevService::throttled(const QString &login) const {
    if (!wellFormedLogin(login))
        return std::nullopt;
    if (const std::optional<std::chrono::seconds> wait =
            _throttle.blockedFor(login, _settings.now()))
        return tooManyAttempts(*wait);
    // While a log-in's digest runs, its failure is not yet counted. Without this check, twenty
    // guesses sent at once could all pass blockedFor() before the first was recorded, whatever the
    // number of free failures.
    if (_digestsUnderWay.contains(login))
        return tooManyAttempts(std::chrono::seconds(1));
    return std::nullopt;
}

void DevService::countFailure(const QString &login) {
    // Only identifiers that could exist are counted, so that the table holds short keys alone.
    if (wellFormedLogin(login))
        _throttle.recordFailure(login, _settings.now());
}

// Returns the matching time step rather than a yes or no, because the caller must hand it to
// acceptCodeStep() to spend the code. A secret that cannot be decoded gives the same empty result
// as a wrong code.
std::optional<qint64> DevService::matchingCodeStep(const UserRecord &user,
                                                   const QString &code) const {
    const std::optional<QByteArray> secret = totp::base32Decode(user.totpSecret);
    if (!secret)
        return std::nullopt;
    return totp::matchingStep(*secret, code, _settings.now().toSecsSinceEpoch());
}

QJsonObject DevService::profile(const UserRecord &user) const {
    QJsonObject profile{{protocol::field::username, user.login},
                        {protocol::field::level, user.level},
                        {protocol::field::firstName, user.firstName},
                        {protocol::field::legalAccepted, user.legalAccepted}};
    // Without a surname the console shows its own placeholder rather than a blank.
    if (!user.lastName.isEmpty())
        profile.insert(protocol::field::lastName, user.lastName);
    return profile;
}

// The token itself goes only into the reply, while the store gets its digest, which later look-ups
// compute again from what the client sends. Storing comes first, so a client is not given a token
// the store failed to keep.
ServiceReply DevService::profileWithNewToken(const UserRecord &user) {
    const QString token = session_token::issue();
    if (!_store.addTokenDigest(session_token::digest(token), user.login, _settings.now()))
        return ServiceReply::error(internalError, texts::internalFailure);
    QJsonObject reply = profile(user);
    reply.insert(protocol::field::token, token);
    return ServiceReply::ok(reply);
}
