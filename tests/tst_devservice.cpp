// The dev service's behaviour without HTTP: one-time codes, password digests, registration,
// log-in with and without the second factor, tokens, throttled guessing, expiry, and refusals of
// malformed requests.

#include <QJsonArray>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <sys/stat.h>

#include "attempt_throttle.h"
#include "devservice_fixture.h"
#include "digest_admission.h"
#include "password_hash.h"
#include "request_framing.h"
#include "service_texts.h"
#include "session_token.h"

namespace {

// Exercises the dev service in-process: a fixture posts JSON to its endpoints and holds the clock,
// the settings and the database. init() builds a new fixture before each test and each data row,
// so nothing carries over. Many tests register alice, confirm her code, move the clock to reach
// new codes or deadlines, then compare the reply's status, error text and body. Because codes and
// expiry follow the fixture's clock, the order of posts and clock moves is part of each case.
// One-time codes, digests, request framing, the throttle and digest admission are also tested
// directly, without the service.
QJsonObject loginBody(const QString &login, const QString &password, const QJsonValue &code) {
    return {{QStringLiteral("login"), login},
            {QStringLiteral("password"), password},
            {QStringLiteral("totp_code"), code}};
}

// The field is called code here, while the log-in body calls it totp_code.
QJsonObject verifyBody(const QString &login, const QString &code) {
    return {{QStringLiteral("login"), login}, {QStringLiteral("code"), code}};
}

// A reply without an error field gives an empty string, so rows that expect success compare
// against "".
QString errorOf(const ServiceReply &reply) {
    return reply.body.value(QStringLiteral("error")).toString();
}

// Every value of one column, read straight from the database file.
QStringList column(const QString &databasePath, const QString &sql) {
    // A file that cannot be opened leaves this list empty, so callers check for a size or a value
    // they know must be there.
    QStringList values;
    {
        // The connection has a name of its own, so it neither replaces nor closes the one the
        // service uses. The inner block matters: the database handle and the query must be gone
        // before removeDatabase, or Qt warns that the connection is still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery query(sql, db);
            while (query.next())
                values << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return values;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name without that ending, which then runs once a row.
// The helpers under plain private are not slots, so they are never run as tests.
class TestDevService : public QObject {
    Q_OBJECT

private slots:
    // Turns off only the info messages of this category, so warnings from the service still show
    // in the test output.
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("drovik.devservice.info=false"));
    }
    void init();

    void totpMatchesRfc6238Vectors_data();
    void totpMatchesRfc6238Vectors();
    void base32FollowsRfc4648_data();
    void base32FollowsRfc4648();
    void codeIsAcceptedOneStepEitherSideOnly();

    void passwordDigestIsSaltedAndVerifiable();
    void requestFramingFollowsHttpRules_data();
    void requestFramingFollowsHttpRules();

    void registrationReturnsEnrolmentLink();
    void duplicateIdentifierIsRefused_data();
    void duplicateIdentifierIsRefused();
    void registrationFormIsValidated_data();
    void registrationFormIsValidated();

    void verificationEnablesSecondFactorOnce();
    void loginDemandsCodeOnceSecondFactorIsOn();
    void wrongPasswordWrongCodeAndUnknownUserAreRefused_data();
    void wrongPasswordWrongCodeAndUnknownUserAreRefused();
    void tokenLogsInAgainAndUnknownTokenIsRefused();
    void registrationsAndTokensSurviveRestart();

    void legalAcceptanceIsRecorded();
    void identifiersAreAnsweredAlike_data();
    void identifiersAreAnsweredAlike();
    void legalAcceptanceNeedsTheOwnersToken_data();
    void legalAcceptanceNeedsTheOwnersToken();
    void levelReachesProfile();
    void updateCheckNamesConfiguredVersion();

    void malformedBodyIsRefusedWithError_data();
    void malformedBodyIsRefusedWithError();

    void oneTimeCodeLogsInOnce_data();
    void oneTimeCodeLogsInOnce();
    void enrolmentCodeDoesNotLogIn();
    void unconfirmedRegistrationDoesNotLogIn_data();
    void unconfirmedRegistrationDoesNotLogIn();
    void failedAttemptsBlockWithGrowingWait_data();
    void failedAttemptsBlockWithGrowingWait();
    void malformedIdentifiersAreNotCounted_data();
    void malformedIdentifiersAreNotCounted();
    void throttleTableStaysBounded();
    void unconfirmedRegistrationExpires_data();
    void unconfirmedRegistrationExpires();
    void tokenExpires_data();
    void tokenExpires();
    void digestsAdmittedAsTheyCanFinish_data();
    void digestsAdmittedAsTheyCanFinish();
    void digestsPastCapacityAreTurnedAway();
    void unknownIdentifierCostsTheSameDigest_data();
    void unknownIdentifierCostsTheSameDigest();
    void databaseIsCreatedOwnerOnly();
    void firstVersionDatabaseIsUpgraded();

private:
    // Registers alice without confirming her code; returns her one-time-password secret.
    QByteArray registerAlice();
    // Registers alice and confirms her code; returns her one-time-password secret.
    QByteArray enrolAlice();
    // Alice's log-in with her key and the code of the given step.
    ServiceReply aliceLogsIn(const QByteArray &secret, int step = 0,
                             const QString &key = QStringLiteral("correct horse"));

    // Replaced by init(). The new fixture is built before the old one is destroyed, so two exist
    // for a moment.
    std::unique_ptr<DevServiceFixture> f;
};

// Qt Test calls this before each test function and again for each data row. If the check fails,
// the test itself is not run. Tests may call start() once more: after changing the settings, to
// put them into effect, or to play a restart on the same database.
void TestDevService::init() {
    f = std::make_unique<DevServiceFixture>();
    QVERIFY(f->start());
}

// Reads the secret back out of the enrolment link, as an authenticator would. The status is not
// looked at, so a refused registration shows up only when the secret is used or checked by the
// caller.
QByteArray TestDevService::registerAlice() {
    const ServiceReply registered = f->post(QStringLiteral("register"), registrationBody());
    return secretOfEnrolmentUri(registered.body.value(QStringLiteral("totp_uri")).toString());
}

// Registers, confirms with the current code, then moves the clock two steps on. If the
// confirmation spends step N, the clock ends at N+2, so even the code one step back, N+1, is later
// than the spent one and can log in. With a single step, that code would be N and refused as used.
QByteArray TestDevService::enrolAlice() {
    const QByteArray secret = registerAlice();
    const ServiceReply verified = f->post(QStringLiteral("register/verify"),
                                          verifyBody(QStringLiteral("alice"), f->codeNow(secret)));
    // The enrolment code is spent: the log-ins that follow use codes of later steps.
    f->now = f->now.addSecs(2 * totp::stepSeconds);
    // Anything but a confirmed registration gives an empty secret, which callers can test before
    // they build codes from it.
    return verified.status == 200 ? secret : QByteArray();
}

// The step counts from the clock's current step: -1 is the previous code, 1 the next. An accepted
// code spends its step and those before it, so a second successful log-in needs a higher step or a
// later clock.
ServiceReply TestDevService::aliceLogsIn(const QByteArray &secret, int step, const QString &key) {
    return f->post(QStringLiteral("login"),
                   loginBody(QStringLiteral("alice"), key, f->codeNow(secret, step)));
}

void TestDevService::totpMatchesRfc6238Vectors_data() {
    QTest::addColumn<qint64>("time");
    // The algorithm travels as a plain int, a type the table takes without registration, and is
    // cast back in the test.
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<QString>("code");
    // RFC 6238, appendix B: each algorithm has its own seed, 8-digit codes, 30-second steps.
    const struct {
        // Needs 64 bits: the last time, 20000000000, does not fit in 32. The second and third
        // times are only two seconds apart but straddle a step boundary at 1111111110, so their
        // codes differ.
        qint64 time;
        const char *sha1;
        const char *sha256;
        const char *sha512;
    } vectors[] = {
        {59, "94287082", "46119246", "90693936"},
        {1111111109, "07081804", "68084774", "25091201"},
        {1111111111, "14050471", "67062674", "99943326"},
        {1234567890, "89005924", "91819424", "93441116"},
        {2000000000, "69279037", "90698825", "38618901"},
        {20000000000, "65353130", "77737706", "47863826"},
    };
    // Makes three rows out of each time, one for each hash, named after both so that a failure
    // tells which pair broke.
    for (const auto &v : vectors) {
        QTest::addRow("SHA1 T=%lld", v.time) << v.time << int(QCryptographicHash::Sha1) << v.sha1;
        QTest::addRow("SHA256 T=%lld", v.time)
            << v.time << int(QCryptographicHash::Sha256) << v.sha256;
        QTest::addRow("SHA512 T=%lld", v.time)
            << v.time << int(QCryptographicHash::Sha512) << v.sha512;
    }
}

void TestDevService::totpMatchesRfc6238Vectors() {
    QFETCH(qint64, time);
    QFETCH(int, algorithm);
    QFETCH(QString, code);
    const auto hash = QCryptographicHash::Algorithm(algorithm);
    // The seeds are this digit string repeated to the size of the hash's output: 20 bytes for
    // SHA-1, 20 + 12 = 32 for SHA-256, and 3 * 20 + 4 = 64 for SHA-512.
    const QByteArray seed20 = "12345678901234567890";
    const QByteArray key = hash == QCryptographicHash::Sha1 ? seed20
                           : hash == QCryptographicHash::Sha256
                               ? seed20 + seed20.left(12)
                               : (seed20 + seed20 + seed20 + seed20.left(4));
    QCOMPARE(totp::codeAt(key, time, 8, hash), code);
    // The short call relies on the defaults, SHA-1 and six digits. A code is a number taken modulo
    // a power of ten, so the shorter one is the tail of the longer: 94287082 becomes 287082.
    if (hash == QCryptographicHash::Sha1)
        QCOMPARE(totp::codeAt(key, time), code.right(6)); // six digits: the same code, cut
}

// Each character carries five bits, so five bytes fill eight characters exactly. Lengths from none
// to six bytes cover every possible remainder, including the full group of "fooba" and the start
// of a second group.
void TestDevService::base32FollowsRfc4648_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // RFC 4648 section 10, padding left off as authenticator links write it.
    QTest::newRow("empty") << QByteArray() << "";
    // One byte worked through: f is 01100110, split into 01100 and 110 filled up with zeros to
    // 11000, that is 12 and 24, the letters M and Y.
    QTest::newRow("f") << QByteArray("f") << "MY";
    QTest::newRow("fo") << QByteArray("fo") << "MZXQ";
    QTest::newRow("foo") << QByteArray("foo") << "MZXW6";
    QTest::newRow("foob") << QByteArray("foob") << "MZXW6YQ";
    QTest::newRow("fooba") << QByteArray("fooba") << "MZXW6YTB";
    QTest::newRow("foobar") << QByteArray("foobar") << "MZXW6YTBOI";
}

void TestDevService::base32FollowsRfc4648() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(totp::base32Encode(bytes), text);
    QCOMPARE(totp::base32Decode(text), bytes);
    // Decoding takes lower case and trailing padding. The same six signs are added to each row, so
    // their number is not held against the text.
    QCOMPARE(totp::base32Decode(text.toLower() + QStringLiteral("======")), bytes);
    // The digit 1 is not in the alphabet, which has A to Z and 2 to 7. One such character must
    // fail the whole text rather than be skipped, even when it stands alone.
    QVERIFY(!totp::base32Decode(text + QStringLiteral("1")));
}

// Checks the window of accepted codes from both sides with a fresh random secret, so each run
// tries another key.
void TestDevService::codeIsAcceptedOneStepEitherSideOnly() {
    const QByteArray key = totp::newSecret();
    QCOMPARE(key.size(), 20);
    // 1800000000 is a multiple of 30, so this is 15 seconds into a step. Moving by 30 seconds then
    // lands in the middle of the neighbouring step, clear of any boundary.
    const qint64 now = 1'800'000'015;
    for (int offset : {-1, 0, 1})
        QVERIFY2(totp::matches(key, totp::codeAt(key, now + offset * 30), now),
                 qPrintable(QString::number(offset)));
    for (int offset : {-2, 2}) {
        const QString far = totp::codeAt(key, now + offset * 30);
        // Two steps can share a code by chance (one in a million); only then is it accepted.
        const bool collides = far == totp::codeAt(key, now - 30) || far == totp::codeAt(key, now) ||
                              far == totp::codeAt(key, now + 30);
        // Compared with collides instead of false, because the secret is random and a rare chance
        // match must not make the test fail.
        QCOMPARE(totp::matches(key, far, now), collides);
    }
    const QString code = totp::codeAt(key, now);
    // A right code with a digit too many, one cut to five digits, no code at all, and a time
    // before the epoch: each has to be refused, not trimmed, padded or treated as step zero.
    QVERIFY(!totp::matches(key, code + QStringLiteral("0"), now));
    QVERIFY(!totp::matches(key, code.left(5), now));
    QVERIFY(!totp::matches(key, QString(), now));
    QVERIFY(!totp::matches(key, code, -1));
}

void TestDevService::passwordDigestIsSaltedAndVerifiable() {
    // A key outside ASCII, so the digest has to go through a text encoding that gives the same
    // bytes on both sides.
    const QString password = QStringLiteral("ключ доступа");
    const QString first = password_hash::make(password);
    // The stored text carries its own parameters: algorithm, iteration count, salt and digest,
    // separated by dollar signs. The default count is pinned here, so changing it has to be a
    // deliberate act.
    QVERIFY(first.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    QVERIFY(password_hash::verify(password, first));

    // A low count keeps the remaining checks quick. It also shows that verify takes the count from
    // the stored text, since it is never told which one was used.
    const QString second = password_hash::make(password, 1000);
    QVERIFY(password_hash::verify(password, second));
    // The added blank makes it another password: keys are compared exactly, without trimming.
    QVERIFY(!password_hash::verify(password + QLatin1Char(' '), second));
    QVERIFY(!password_hash::verify(QString(), second));
    // Leaves out the algorithm and the count and compares only salt and digest, because a
    // difference in the count alone would say nothing about them.
    QCOMPARE_NE(first.section(QLatin1Char('$'), 2), second.section(QLatin1Char('$'), 2));
    QCOMPARE_NE(password_hash::make(password, 1000), second); // a new salt each time

    // Stored text that is damaged must be answered with a plain no. The list has empty and
    // shapeless text, a count of zero and an enormous one, a salt that is not Base64, a digest cut
    // by four characters, and another algorithm in front of good data.
    for (const QString &damaged :
         {QString(), QStringLiteral("plain"), QStringLiteral("pbkdf2-sha256$0$AA==$AA=="),
          QStringLiteral("pbkdf2-sha256$999999999$AA==$AA=="),
          QStringLiteral("pbkdf2-sha256$1000$!!$AA=="), second.chopped(4),
          QStringLiteral("md5$1000$") + second.section(QLatin1Char('$'), 2)})
        QVERIFY2(!password_hash::verify(password, damaged), qPrintable(damaged));
}

// Each row is a byte stream with the outcome expected at its end. In the row whose body looks like
// a head, the declared 40 bytes end right after 99999999. The four bytes left over are two empty
// lines, so one request is complete and the stream already counts as being inside the next.
void TestDevService::requestFramingFollowsHttpRules_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("complete"); // requests received whole before the end or the refusal
    QTest::addColumn<bool>("inRequest");
    QTest::addColumn<int>("refusal"); // status, 0 for none
    const QByteArray get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    QTest::newRow("one request") << get << 1 << false << 0;
    // Twenty bytes are the 16 of the request line and the word Host, so the stream stops in the
    // middle of a field name.
    QTest::newRow("half a head") << get.left(20) << 0 << true << 0;
    QTest::newRow("bare line feeds")
        << QByteArray("GET / HTTP/1.1\nHost: a\n\n") << 1 << false << 0;
    // Empty lines ahead of a request line are skipped, and both kinds of line ending count as
    // empty.
    QTest::newRow("empty lines before") << "\r\n\n" + get << 1 << false << 0;
    // The four body bytes are themselves two line breaks. Counted as body, they leave exactly the
    // two GET requests behind them, three in all; taken for empty lines they would still have to
    // be paid for as body, eating into the next request.
    QTest::newRow("pipelined, body and all")
        << "POST /a HTTP/1.1\nContent-Length: 4\n\n\r\n\r\n" + get + get << 3 << false << 0;
    // The body is counted past, whatever it looks like: it never starts a request of its own.
    QTest::newRow("a body that looks like a head")
        << QByteArray("POST /a HTTP/1.1\nContent-Length: 40\n\n"
                      "GET / HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n")
        << 1 << true << 0;
    // One byte over the limit of 65536. The refusal comes from the head alone, before any of the
    // body has arrived.
    QTest::newRow("too large behind bare line feeds")
        << QByteArray("POST /a HTTP/1.1\nContent-Length: 65537\n\n") << 0 << true << 413;
    // Two different lengths leave it open where the next request begins, so the stream is refused
    // instead of one of them being picked.
    QTest::newRow("lengths that differ")
        << QByteArray("POST /a HTTP/1.1\nContent-Length: 1\nContent-Length: 2\n\n") << 0 << true
        << 400;
    // Repeating the same length is unambiguous, so it is accepted and the one-byte body completes
    // the request.
    QTest::newRow("the same length twice")
        << QByteArray("POST /a HTTP/1.1\nContent-Length: 1\nContent-Length: 1\n\nx") << 1 << false
        << 0;
    // The values agree here too, but a list inside one field is refused: only a plain number
    // counts as a length.
    QTest::newRow("length as a list")
        << QByteArray("POST /a HTTP/1.1\nContent-Length: 1, 1\n\nx") << 0 << true << 400;
    // Chunked bodies are not read; 411 asks for a length instead. The field name is in lower case
    // to show that names match whatever their case.
    QTest::newRow("chunked") << QByteArray("POST /a HTTP/1.1\ntransfer-encoding: chunked\n\n") << 0
                             << true << 411;
    // A carriage return without a line feed could be read as a line end or as part of the value,
    // so it is refused.
    QTest::newRow("bare carriage return")
        << QByteArray("GET / HTTP/1.1\r\nA: b\rc\r\n\r\n") << 0 << true << 400;
    // A line that starts with a blank would continue the field above it. This old form of folding
    // is refused.
    QTest::newRow("folded field") << QByteArray("GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n") << 0 << true
                                  << 400;
    // Had this line been passed over as an unknown field, a body of five bytes would have been
    // taken for the next request.
    QTest::newRow("no colon") << QByteArray("GET / HTTP/1.1\r\nContent-Length 5\r\n\r\n") << 0
                              << true << 400;
    QTest::newRow("another protocol") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 0 << true << 400;
    QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 0 << true << 400;
    // The value alone fills the limit of 1024 bytes, so the rest of the head puts it over.
    QTest::newRow("head over the limit")
        << "GET / HTTP/1.1\r\nA: " + QByteArray(1024, 'a') + "\r\n\r\n"
        << 0 << true << 431;
    // The skipped empty lines count towards the head limit as well. Otherwise a stream of nothing
    // but line feeds could go on without end.
    QTest::newRow("endless empty lines") << QByteArray(1100, '\n') << 0 << true << 431;
}

// Feeds the same stream to two instances, one in a single piece and one byte by byte, and expects
// the same outcome from both.
void TestDevService::requestFramingFollowsHttpRules() {
    QFETCH(QByteArray, stream);
    QFETCH(int, complete);
    QFETCH(bool, inRequest);
    QFETCH(int, refusal);
    // The rows are built around these two limits, so a change here needs the rows for 431 and 413
    // changed with it.
    constexpr qsizetype maxHead = 1024;
    constexpr qint64 maxBody = 64 * 1024;
    // Whole, and a byte at a time: where the arrivals split the stream changes nothing.
    RequestFraming whole(maxHead, maxBody);
    whole.feed(stream);
    RequestFraming bytewise(maxHead, maxBody);
    for (const char byte : stream)
        bytewise.feed(QByteArrayView(&byte, 1));
    for (const RequestFraming *framing : {&whole, &bytewise}) {
        QCOMPARE(framing->completeRequests(), complete);
        QCOMPARE(framing->refusal() ? framing->refusal()->status : 0, refusal);
        // After a refusal the framing has stopped, so whether it is inside a request is not
        // compared; the value in such rows has no effect.
        if (!refusal)
            QCOMPARE(framing->inRequest(), inRequest);
    }
}

// Blanks around the identifier and capital letters are dropped before it is stored, so "  Alice "
// shows up in the link as alice.
void TestDevService::registrationReturnsEnrolmentLink() {
    const ServiceReply reply =
        f->post(QStringLiteral("register"), registrationBody(QStringLiteral("  Alice ")));
    QCOMPARE(reply.status, 200);
    const QString uri = reply.body.value(QStringLiteral("totp_uri")).toString();
    QVERIFY2(uri.startsWith(QStringLiteral("otpauth://totp/Drovik%20OS:alice?secret=")),
             qPrintable(uri));
    // Twenty bytes are 160 bits, the output size of SHA-1, which the codes use by default.
    QCOMPARE(secretOfEnrolmentUri(uri).size(), 20);
    // A second registration gets a secret of its own.
    const ServiceReply other =
        f->post(QStringLiteral("register"), registrationBody(QStringLiteral("bob")));
    QCOMPARE_NE(secretOfEnrolmentUri(other.body.value(QStringLiteral("totp_uri")).toString()),
                secretOfEnrolmentUri(uri));
}

// The second identifier is compared after trimming and lowering, so " ALICE " collides with alice.
// An unconfirmed registration holds its identifier as well, until it expires.
void TestDevService::duplicateIdentifierIsRefused_data() {
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("verifiedFirst");
    QTest::newRow("same, unverified") << "alice" << false;
    QTest::newRow("same, verified") << "alice" << true;
    QTest::newRow("other case and blanks") << " ALICE " << true;
}

// Tries to register a taken identifier with another password, then logs in with both passwords to
// see which registration stands.
void TestDevService::duplicateIdentifierIsRefused() {
    QFETCH(QString, second);
    QFETCH(bool, verifiedFirst);
    QByteArray secret;
    if (verifiedFirst) {
        secret = enrolAlice();
        QVERIFY(!secret.isEmpty());
    } else {
        QCOMPARE(f->post(QStringLiteral("register"), registrationBody()).status, 200);
    }
    QJsonObject again = registrationBody(second);
    // Only a different password can show afterwards whether the refused registration overwrote the
    // first one.
    again[QStringLiteral("password")] = QStringLiteral("another password");
    const ServiceReply reply = f->post(QStringLiteral("register"), again);
    QCOMPARE(reply.status, 409);
    QCOMPARE(errorOf(reply), texts::loginTaken);
    // The first registration is untouched: its key still matches (an unconfirmed one is then
    // told to confirm its code), the new one does not.
    const QJsonValue code = verifiedFirst ? QJsonValue(f->codeNow(secret)) : QJsonValue();
    QCOMPARE(f->post(QStringLiteral("login"),
                     loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"), code))
                 .status,
             verifiedFirst ? 200 : 403);
    QCOMPARE(f->post(QStringLiteral("login"),
                     loginBody(QStringLiteral("alice"), QStringLiteral("another password"), code))
                 .status,
             401);
}

// Each row replaces one field of a valid form, so the expected error can only come from that
// field. A null value stands for a field that is left out.
void TestDevService::registrationFormIsValidated_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // The age is reckoned from the fixture's clock and the local calendar day, not from the real
    // date, so the rows hold whenever the test is run.
    const QDate today = DevServiceFixture::startTime().toLocalTime().date();
    const auto date = [](const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };

    // The two sides of the age limit: someone who turns 16 today is let in, someone who turns 16
    // tomorrow is not.
    QTest::newRow("16 today") << "birth_date" << QJsonValue(date(today.addYears(-16))) << 200 << "";
    QTest::newRow("16 tomorrow") << "birth_date" << QJsonValue(date(today.addYears(-16).addDays(1)))
                                 << 400 << texts::tooYoung;
    // A birth date still to come is a valid date, so the answer is about age and not about the
    // format.
    QTest::newRow("born in the future")
        << "birth_date" << QJsonValue(date(today.addDays(1))) << 400 << texts::tooYoung;
    // Has the right shape but names a day that does not exist, so a check of the pattern alone is
    // not enough.
    QTest::newRow("31 February") << "birth_date" << QJsonValue("31.02.1990") << 400
                                 << texts::badBirthDate;
    QTest::newRow("hyphens") << "birth_date" << QJsonValue("01-02-1990") << 400
                             << texts::badBirthDate;
    QTest::newRow("short year") << "birth_date" << QJsonValue("01.02.90") << 400
                                << texts::badBirthDate;
    // Well formed and a real day, but too long ago to be believed, so it gets the answer for a bad
    // date.
    QTest::newRow("year 1800") << "birth_date" << QJsonValue("01.02.1800") << 400
                               << texts::badBirthDate;
    // Two characters are too few, and 33 in a row below are too many. Dots, hyphens, underscores
    // and digits are allowed beside Latin letters.
    QTest::newRow("login too short") << "login" << QJsonValue("ab") << 400 << texts::badLogin;
    QTest::newRow("login Cyrillic") << "login" << QJsonValue("алиса") << 400 << texts::badLogin;
    // A line break inside the identifier is refused; only blanks around it are forgiven.
    QTest::newRow("login with line break")
        << "login" << QJsonValue("alice\nx") << 400 << texts::badLogin;
    QTest::newRow("login 33 long")
        << "login" << QJsonValue(QString(33, u'a')) << 400 << texts::badLogin;
    QTest::newRow("login dotted") << "login" << QJsonValue("a.l-i_ce9") << 200 << "";
    // Seven characters are refused and eight accepted. At the other end, 257 are too many.
    QTest::newRow("password 7 long")
        << "password" << QJsonValue("1234567") << 400 << texts::badPassword;
    QTest::newRow("password 8 long") << "password" << QJsonValue("12345678") << 200 << "";
    QTest::newRow("password huge")
        << "password" << QJsonValue(QString(257, u'x')) << 400 << texts::badPassword;
    QTest::newRow("first name blank")
        << "first_name" << QJsonValue("   ") << 400 << texts::badFirstName;
    // A control character in a name is refused, while the emoji in the next row is welcome
    // although it takes two UTF-16 units.
    QTest::newRow("first name control")
        << "first_name" << QJsonValue("A\u0007") << 400 << texts::badFirstName;
    QTest::newRow("first name emoji") << "first_name" << QJsonValue("Нео 😎") << 200 << "";
    // The last name may be empty or missing altogether, but not 65 characters long.
    QTest::newRow("last name empty") << "last_name" << QJsonValue("") << 200 << "";
    QTest::newRow("last name absent") << "last_name" << QJsonValue(QJsonValue::Null) << 200 << "";
    QTest::newRow("last name 65 long")
        << "last_name" << QJsonValue(QString(65, u'я')) << 400 << texts::badLastName;
    QTest::newRow("telegram empty") << "telegram" << QJsonValue("") << 200 << "";
    // A lone @ counts as nothing entered, so it is accepted like the empty string.
    QTest::newRow("telegram @ only") << "telegram" << QJsonValue("@") << 200 << "";
    QTest::newRow("telegram without @")
        << "telegram" << QJsonValue("alice") << 400 << texts::badTelegram;
    QTest::newRow("telegram Cyrillic")
        << "telegram" << QJsonValue("@алиса") << 400 << texts::badTelegram;
    // A missing field and one of the wrong type get different texts, each naming the field.
    QTest::newRow("login missing")
        << "login" << QJsonValue(QJsonValue::Null) << 400 << texts::missingField.arg("login");
    // A number is not turned into text, even when its digits would make a password of valid
    // length.
    QTest::newRow("password a number")
        << "password" << QJsonValue(12345678) << 400 << texts::notText.arg("password");
    QTest::newRow("birth date an object") << "birth_date" << QJsonValue(QJsonObject{{"d", 1}})
                                          << 400 << texts::notText.arg("birth_date");
    QTest::newRow("telegram an array")
        << "telegram" << QJsonValue(QJsonArray{"@a"}) << 400 << texts::notText.arg("telegram");
}

void TestDevService::registrationFormIsValidated() {
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(int, status);
    QFETCH(QString, error);
    QJsonObject body = registrationBody();
    // Removes the field instead of sending null, so these rows test absence.
    if (value.isNull())
        body.remove(field);
    else
        body[field] = value;
    const ServiceReply reply = f->post(QStringLiteral("register"), body);
    QCOMPARE(reply.status, status);
    QCOMPARE(errorOf(reply), error);
    // A refused form must leave no user behind and an accepted one must. Two names are looked up
    // because the dotted row registers under an identifier of its own.
    QCOMPARE(f->store->findUser(QStringLiteral("alice")).has_value() ||
                 f->store->findUser(QStringLiteral("a.l-i_ce9")).has_value(),
             status == 200);
}

// Walks one registration through its states: waiting, wrong code, confirmed, and a second
// confirmation refused.
void TestDevService::verificationEnablesSecondFactorOnce() {
    const ServiceReply registered = f->post(QStringLiteral("register"), registrationBody());
    const QByteArray secret =
        secretOfEnrolmentUri(registered.body.value(QStringLiteral("totp_uri")).toString());
    QVERIFY(!secret.isEmpty());
    // Until the code is confirmed the key alone does not log in: enrolment is not finished.
    QCOMPARE(f->post(QStringLiteral("login"),
                     loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"), {}))
                 .status,
             403);

    // Three steps ahead is outside the accepted window of one step either side. The refusal must
    // leave the registration waiting, which the stored flag shows.
    const ServiceReply wrong = f->post(QStringLiteral("register/verify"),
                                       verifyBody(QStringLiteral("alice"), f->codeNow(secret, 3)));
    QCOMPARE(wrong.status, 401);
    QCOMPARE(errorOf(wrong), texts::wrongCode);
    QVERIFY(!f->store->findUser(QStringLiteral("alice"))->totpEnabled);

    // The identifier is trimmed and lowered here as well, so capitals and blanks reach the same
    // registration.
    const ServiceReply verified =
        f->post(QStringLiteral("register/verify"),
                verifyBody(QStringLiteral(" ALICE "), f->codeNow(secret)));
    QCOMPARE(verified.status, 200);
    QCOMPARE(verified.body.value(QStringLiteral("username")).toString(), QStringLiteral("alice"));
    QCOMPARE(verified.body.value(QStringLiteral("first_name")).toString(), QStringLiteral("Алиса"));
    QCOMPARE(verified.body.value(QStringLiteral("last_name")).toString(),
             QStringLiteral("Иванова"));
    // A new registration starts at level 0 with the contract not yet accepted.
    QCOMPARE(verified.body.value(QStringLiteral("level")), QJsonValue(0));
    QCOMPARE(verified.body.value(QStringLiteral("legal_accepted")), QJsonValue(false));
    // 32 bytes are 256 bits, and at six bits a character without padding that takes 43 characters.
    QCOMPARE(verified.body.value(QStringLiteral("token")).toString().size(), 43); // 32 bytes

    // Once confirmed, a code alone must not give a token: that needs the key too.
    const ServiceReply again = f->post(QStringLiteral("register/verify"),
                                       verifyBody(QStringLiteral("alice"), f->codeNow(secret)));
    // Refused with 409 although the code itself is current: the state of the registration decides.
    QCOMPARE(again.status, 409);
    QCOMPARE(errorOf(again), texts::alreadyVerified);
    QVERIFY(!again.body.contains(QStringLiteral("token")));
}

// Tells a missing code apart from a wrong one: the key is right each time, so the answer asks for
// the code.
void TestDevService::loginDemandsCodeOnceSecondFactorIsOn() {
    const QByteArray secret = enrolAlice();
    QVERIFY(!secret.isEmpty());
    // Null, empty and blank all count as no code, and so does the missing field tried after the
    // loop.
    for (const QJsonValue &noCode :
         {QJsonValue(), QJsonValue(QString()), QJsonValue(QStringLiteral("  "))}) {
        const ServiceReply reply =
            f->post(QStringLiteral("login"),
                    loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"), noCode));
        QCOMPARE(reply.status, 401);
        // The wording is written out instead of taken from the shared texts, so changing it there
        // fails this test.
        QCOMPARE(errorOf(reply), QStringLiteral("ТРЕБУЕТСЯ КОД 2FA"));
    }
    QJsonObject withoutField =
        loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"), {});
    withoutField.remove(QStringLiteral("totp_code"));
    QCOMPARE(errorOf(f->post(QStringLiteral("login"), withoutField)),
             QStringLiteral("ТРЕБУЕТСЯ КОД 2FA"));

    // The order matters: an accepted code also spends the earlier steps, so only rising steps can
    // all log in at one moment. The code is sent with a blank in front, which has to be trimmed.
    for (int step : {-1, 0, 1}) {
        const ServiceReply reply =
            f->post(QStringLiteral("login"),
                    loginBody(QStringLiteral("  Alice"), QStringLiteral("correct horse"),
                              QLatin1Char(' ') + f->codeNow(secret, step)));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body.value(QStringLiteral("username")).toString(), QStringLiteral("alice"));
        QVERIFY(!reply.body.value(QStringLiteral("token")).toString().isEmpty());
    }
}

// A wrong key and an unknown identifier share one text, so the answer does not tell which
// identifiers exist. The text about a wrong code is reached only with the right key.
void TestDevService::wrongPasswordWrongCodeAndUnknownUserAreRefused_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("codeStep"); // the step of the code sent, relative to now
    QTest::addColumn<QString>("error");
    // The key has a blank at its end. Unlike identifiers, keys are not trimmed, nor is their case
    // ignored in the next row.
    QTest::newRow("wrong password, right code") << "alice"
                                                << "correct horse " << 0 << texts::wrongCredentials;
    QTest::newRow("password in other case") << "alice"
                                            << "Correct horse" << 0 << texts::wrongCredentials;
    QTest::newRow("unknown identifier") << "mallory"
                                        << "correct horse" << 0 << texts::wrongCredentials;
    // Two steps is the nearest distance outside the window, on either side.
    QTest::newRow("code two steps old") << "alice"
                                        << "correct horse" << -2 << texts::wrongCode;
    QTest::newRow("code two steps ahead") << "alice"
                                          << "correct horse" << 2 << texts::wrongCode;
}

void TestDevService::wrongPasswordWrongCodeAndUnknownUserAreRefused() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(int, codeStep);
    QFETCH(QString, error);
    const QByteArray secret = enrolAlice();
    QVERIFY(!secret.isEmpty());
    const QString code = f->codeNow(secret, codeStep);
    // Secrets are random, so a far code can equal an accepted one. Such a row is skipped, because
    // the log-in would rightly succeed.
    if (codeStep != 0)
        for (int near : {-1, 0, 1})
            if (code == f->codeNow(secret, near))
                QSKIP("the far code equals a near one by chance");
    const ServiceReply reply = f->post(QStringLiteral("login"), loginBody(login, password, code));
    QCOMPARE(reply.status, 401);
    QCOMPARE(errorOf(reply), error);
    QVERIFY(!reply.body.contains(QStringLiteral("token")));

    // Letters in a code are answered as a wrong code, not as a malformed request. One earlier
    // failure in the row is too few to block alice.
    const ServiceReply letters = f->post(
        QStringLiteral("login"), loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"),
                                           QStringLiteral("12a456")));
    QCOMPARE(errorOf(letters), texts::wrongCode);
}

// Follows a token from the log-in that issues it, through its use, to the way it is stored.
void TestDevService::tokenLogsInAgainAndUnknownTokenIsRefused() {
    const QByteArray secret = enrolAlice();
    const ServiceReply loggedIn = f->post(
        QStringLiteral("login"),
        loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"), f->codeNow(secret)));
    const QString token = loggedIn.body.value(QStringLiteral("token")).toString();
    QVERIFY(!token.isEmpty());

    const ServiceReply again =
        f->post(QStringLiteral("auto_login"), {{QStringLiteral("token"), token}});
    QCOMPARE(again.status, 200);
    QCOMPARE(again.body.value(QStringLiteral("username")).toString(), QStringLiteral("alice"));
    // Logging in by token returns the profile but no token: the client keeps the one it has.
    QVERIFY(!again.body.contains(QStringLiteral("token")));

    // Near misses, none of which may log in: nothing, the token one character short or long, its
    // own stored digest, and a well-formed token that was never given to anyone.
    for (const QString &unknown : {QString(), token.chopped(1), token + QLatin1Char('x'),
                                   session_token::digest(token), session_token::issue()}) {
        const ServiceReply reply =
            f->post(QStringLiteral("auto_login"), {{QStringLiteral("token"), unknown}});
        QCOMPARE(reply.status, 401);
        QCOMPARE(errorOf(reply), texts::unknownToken);
    }

    // Neither the key nor the token is in the database; only their digests are.
    const QStringList hashes =
        column(f->databasePath(), QStringLiteral("SELECT password_hash FROM users"));
    // Reading the file directly, not through the store, shows what is really kept. The count also
    // proves that the file could be opened.
    QCOMPARE(hashes.size(), 1);
    QVERIFY(!hashes.first().contains(QStringLiteral("correct horse")));
    QVERIFY(password_hash::verify(QStringLiteral("correct horse"), hashes.first()));
    const QStringList tokens =
        column(f->databasePath(), QStringLiteral("SELECT token_sha256 FROM tokens"));
    QVERIFY(tokens.contains(session_token::digest(token)));
    QVERIFY(!tokens.contains(token));
}

// Everything that later requests depend on has to come from the database, since start() replaces
// the running service.
void TestDevService::registrationsAndTokensSurviveRestart() {
    const QByteArray secret = enrolAlice();
    const QString token = f->post(QStringLiteral("login"),
                                  loginBody(QStringLiteral("alice"),
                                            QStringLiteral("correct horse"), f->codeNow(secret)))
                              .body.value(QStringLiteral("token"))
                              .toString();
    // The restart: the same database with a new service on it.
    QVERIFY(f->start());
    QCOMPARE(f->post(QStringLiteral("auto_login"), {{QStringLiteral("token"), token}}).status, 200);
    // Being asked for the code shows that both the key's digest and the switched-on second factor
    // were kept.
    QCOMPARE(
        errorOf(f->post(QStringLiteral("login"),
                        loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"), {}))),
        QStringLiteral("ТРЕБУЕТСЯ КОД 2FA"));
    QCOMPARE(f->post(QStringLiteral("register"), registrationBody()).status, 409);
}

void TestDevService::legalAcceptanceIsRecorded() {
    const QByteArray secret = enrolAlice();
    const QString token = aliceLogsIn(secret).body.value(QStringLiteral("token")).toString();
    QVERIFY(!token.isEmpty());
    const QJsonObject alice{{QStringLiteral("username"), QStringLiteral("alice")}};
    for (int i = 0; i < 2; ++i) // accepting twice is no error
        QCOMPARE(f->post(QStringLiteral("legal/accept"), alice, token).status, 200);
    // The flag comes back with a profile, hence another log-in. The first one spent the current
    // code, so this one sends the code of the next step.
    const ServiceReply profile = f->post(
        QStringLiteral("login"),
        loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"), f->codeNow(secret, 1)));
    QCOMPARE(profile.body.value(QStringLiteral("legal_accepted")), QJsonValue(true));
}

// Bodies are templates, so one test can send the same request under several identifiers. A
// template without %2 simply has no code to fill in.
void TestDevService::identifiersAreAnsweredAlike_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("body"); // %1: the identifier, %2: a code that matches no one's
    QTest::newRow("verification with a wrong code") << "register/verify"
                                                    << R"({"login":"%1","code":"%2"})";
    QTest::newRow("log-in with a wrong key")
        << "login"
        << R"({"login":"%1","password":"wrong horse","totp_code":"%2"})";
    QTest::newRow("contract acceptance") << "legal/accept"
                                         << R"({"username":"%1"})";
}

// Sends the same failing request for a name nobody has registered and for names in other states,
// and expects identical answers. Each name is asked once, so the throttle has no part in the
// result.
void TestDevService::identifiersAreAnsweredAlike() {
    QFETCH(QString, endpoint);
    QFETCH(QString, body);
    const QByteArray aliceSecret = enrolAlice();
    const ServiceReply bobRegistered =
        f->post(QStringLiteral("register"), registrationBody(QStringLiteral("bob")));
    const QByteArray bobSecret =
        secretOfEnrolmentUri(bobRegistered.body.value(QStringLiteral("totp_uri")).toString());
    QVERIFY(!aliceSecret.isEmpty() && !bobSecret.isEmpty());
    QString wrongCode;
    // Counts up from 000000 until a code matches neither secret. Each secret accepts at most three
    // codes at a time, one for each step in the window, so the search ends within seven tries.
    for (int candidate = 0; wrongCode.isEmpty(); ++candidate) {
        const QString code = QStringLiteral("%1").arg(candidate, 6, 10, QLatin1Char('0'));
        if (!totp::matches(aliceSecret, code, f->now.toSecsSinceEpoch()) &&
            !totp::matches(bobSecret, code, f->now.toSecsSinceEpoch()))
            wrongCode = code;
    }
    // Returns status and whole body together, so even an additional field in one of the answers
    // would show up as a difference.
    const auto answer = [&](const QString &login) {
        const ServiceReply reply = f->postRaw(endpoint, body.arg(login, wrongCode).toUtf8());
        return std::pair(reply.status, reply.body);
    };
    const auto unknown = answer(QStringLiteral("mallory"));
    QVERIFY(unknown.first == 200 || unknown.first == 401);
    // One waiting registration, one confirmed, and two identifiers that no registration could have
    // because of their length.
    const struct {
        const char *who;
        QString login;
    } others[] = {{"unconfirmed", QStringLiteral("bob")},
                  {"confirmed", QStringLiteral("alice")},
                  {"too short", QStringLiteral("al")},
                  {"too long", QString(60000, QLatin1Char('a'))}};
    for (const auto &other : others)
        QVERIFY2(answer(other.login) == unknown, other.who);
    // Without the signer's token no acceptance is recorded, whoever is named.
    QVERIFY(!f->store->findUser(QStringLiteral("bob"))->legalAccepted);
    QVERIFY(!f->store->findUser(QStringLiteral("alice"))->legalAccepted);
}

// The identity is the token's: a bare name signs for nobody and reads nobody's profile.
void TestDevService::legalAcceptanceNeedsTheOwnersToken_data() {
    // The token column holds labels, since real tokens exist only once the test has run its
    // log-ins. Text that is no label, such as "forged" or nothing, is sent as it stands.
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("token"); // "alice" and "bob" stand for their own valid tokens
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("no token") << "alice"
                              << "" << 401 << texts::unknownToken;
    QTest::newRow("unknown token") << "alice"
                                   << "forged" << 401 << texts::unknownToken;
    QTest::newRow("expired token") << "alice"
                                   << "alice-expired" << 401 << texts::unknownToken;
    // The token is valid, so this is 403 and not 401: the sender is known but is not the one
    // named.
    QTest::newRow("another operator's token") << "alice"
                                              << "bob" << 403 << texts::notTokenOwner;
    // Gives the same answer as for a registered name, so a valid token cannot be used to find out
    // who exists.
    QTest::newRow("unknown name, a valid token") << "eve"
                                                 << "bob" << 403 << texts::notTokenOwner;
    // The name is compared without regard to case, so capitals still match the token's owner.
    QTest::newRow("the owner's token") << "ALICE"
                                       << "alice" << 200 << QString();
}
void TestDevService::legalAcceptanceNeedsTheOwnersToken() {
    QFETCH(QString, username);
    QFETCH(QString, token);
    QFETCH(int, status);
    QFETCH(QString, error);
    const QByteArray aliceSecret = enrolAlice();
    const QString aliceToken =
        aliceLogsIn(aliceSecret).body.value(QStringLiteral("token")).toString();
    // Bob confirms a registration of his own, which gives him a token.
    const QByteArray bobSecret = secretOfEnrolmentUri(
        f->post(QStringLiteral("register"), registrationBody(QStringLiteral("bob")))
            .body.value(QStringLiteral("totp_uri"))
            .toString());
    // Confirming a registration already returns a token, so bob needs no separate log-in.
    const QString bobToken = f->post(QStringLiteral("register/verify"),
                                     verifyBody(QStringLiteral("bob"), f->codeNow(bobSecret)))
                                 .body.value(QStringLiteral("token"))
                                 .toString();
    QVERIFY(!aliceToken.isEmpty() && !bobToken.isEmpty());
    QString sent = token;
    if (token == QLatin1String("alice"))
        sent = aliceToken;
    if (token == QLatin1String("bob"))
        sent = bobToken;
    if (token == QLatin1String("alice-expired")) {
        sent = aliceToken;
        // One second past the lifetime set for tokens. Taking it from the settings keeps the row
        // right if that lifetime changes.
        f->now = f->now.addSecs(f->settings.tokenLifetime.count() + 1);
    }
    // The token travels beside the body, not in it; the body carries only the name.
    const ServiceReply reply =
        f->post(QStringLiteral("legal/accept"), {{QStringLiteral("username"), username}}, sent);
    QCOMPARE(reply.status, status);
    if (status != 200) {
        QCOMPARE(errorOf(reply), error);
        // Nothing of the named operator's profile is told.
        QVERIFY(!reply.body.contains(QStringLiteral("first_name")));
        QVERIFY(!reply.body.contains(QStringLiteral("level")));
    }
    // Alice's acceptance is recorded only with her own token.
    QCOMPARE(f->store->findUser(QStringLiteral("alice"))->legalAccepted, status == 200);
}

// Sets the level straight in the store and reads it back through a log-in, so the profile has to
// be taken from the database at that moment. For a name that is not registered, setLevel reports
// false and creates nothing.
void TestDevService::levelReachesProfile() {
    const QByteArray secret = enrolAlice();
    QVERIFY(f->store->setLevel(QStringLiteral("alice"), 5));
    QVERIFY(!f->store->setLevel(QStringLiteral("bob"), 5));
    const ServiceReply profile = f->post(
        QStringLiteral("login"),
        loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"), f->codeNow(secret)));
    QCOMPARE(profile.body.value(QStringLiteral("level")), QJsonValue(5));
}

// Asks the service directly instead of posting. The download address is the caller's and must come
// back unchanged.
void TestDevService::updateCheckNamesConfiguredVersion() {
    const ServiceReply reply = f->service->checkUpdate(QStringLiteral("http://127.0.0.1:1/x.exe"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body.value(QStringLiteral("latest_version")).toString(),
             QStringLiteral("1.0.0"));
    QCOMPARE(reply.body.value(QStringLiteral("download_url")).toString(),
             QStringLiteral("http://127.0.0.1:1/x.exe"));
}

// The general cases are repeated for each endpoint the service lists, so an endpoint added to that
// list is covered without a change here.
void TestDevService::malformedBodyIsRefusedWithError_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // Balanced and well-formed, but far deeper than Qt's JSON parser will follow, so parsing has
    // to fail cleanly and not exhaust the stack.
    const QByteArray nested = QByteArray(5000, '[') + QByteArray(5000, ']');
    for (const QString &endpoint : DevService::postEndpoints()) {
        const QByteArray name = endpoint.toUtf8();
        QTest::addRow("%s: empty", name.data())
            << endpoint << QByteArray() << 400 << texts::notAnObject;
        QTest::addRow("%s: not JSON", name.data())
            << endpoint << QByteArray("login=alice") << 400 << texts::notAnObject;
        QTest::addRow("%s: cut off", name.data())
            << endpoint << QByteArray("{\"login\":\"al") << 400 << texts::notAnObject;
        QTest::addRow("%s: array", name.data())
            << endpoint << QByteArray("[{}]") << 400 << texts::notAnObject;
        QTest::addRow("%s: null", name.data())
            << endpoint << QByteArray("null") << 400 << texts::notAnObject;
        QTest::addRow("%s: deeply nested", name.data())
            << endpoint << nested << 400 << texts::notAnObject;
        // The empty text marks a case whose exact wording is left open; the test reads it that
        // way.
        QTest::addRow("%s: not UTF-8", name.data())
            << endpoint << QByteArray("{\"login\":\"\xff\xfe\"}") << 400 << QString();
        // The filler alone is as long as the limit, and the JSON around it adds twelve bytes. The
        // text is valid JSON, so only its size can be the reason for the refusal.
        QTest::addRow("%s: huge", name.data())
            << endpoint
            << QByteArray("{\"login\":\"" + QByteArray(DevService::maxBodyBytes, 'a') + "\"}")
            << 413 << texts::bodyTooLarge;
    }
    // With all fields missing, the error names login.
    QTest::newRow("login: empty object")
        << "login" << QByteArray("{}") << 400 << texts::missingField.arg("login");
    // A code has to be text. As a number it would lose its leading zeros, and 012345 is a valid
    // code.
    QTest::newRow("login: code a number")
        << "login" << QByteArray(R"({"login":"alice","password":"x","totp_code":123456})") << 400
        << texts::notText.arg("totp_code");
    QTest::newRow("login: huge number")
        << "login" << QByteArray(R"({"login":1e308,"password":"x"})") << 400
        << texts::notText.arg("login");
    QTest::newRow("verify: code missing") << "register/verify" << QByteArray(R"({"login":"alice"})")
                                          << 400 << texts::missingField.arg("code");
    QTest::newRow("auto_login: token a bool")
        << "auto_login" << QByteArray(R"({"token":true})") << 400 << texts::notText.arg("token");
    QTest::newRow("legal: username null") << "legal/accept" << QByteArray(R"({"username":null})")
                                          << 400 << texts::missingField.arg("username");
    // An unknown endpoint is refused with 404, though its body is a perfectly good object.
    QTest::newRow("unknown endpoint")
        << "logout" << QByteArray("{}") << 404 << texts::unknownEndpoint;
}

// Sends the raw bytes, then registers alice in the same service. That last step also shows that
// the refused body neither registered her nor left the service unable to answer.
void TestDevService::malformedBodyIsRefusedWithError() {
    QFETCH(QString, endpoint);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    const ServiceReply reply = f->postRaw(endpoint, body);
    // False only for the row with broken UTF-8, which has an empty text and status 400. The other
    // rows are compared exactly.
    if (!error.isEmpty() || status != 400) {
        QCOMPARE(reply.status, status);
        QCOMPARE(errorOf(reply), error);
    } else {
        // Broken UTF-8 is either refused as JSON or read with replacement characters;
        // whichever, the answer is a refusal with a text, not a crash or a success.
        QVERIFY(reply.status >= 400);
        QVERIFY(!errorOf(reply).isEmpty());
    }
    // The service is unharmed and still answers.
    QCOMPARE(f->post(QStringLiteral("register"), registrationBody()).status, 200);
}

// Steps are relative to the clock, which stands still between the two log-ins. The rule behind the
// rows: a code is accepted only if its step is later than the last one accepted.
void TestDevService::oneTimeCodeLogsInOnce_data() {
    QTest::addColumn<int>("firstStep");
    QTest::addColumn<int>("secondStep");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("same code again") << 0 << 0 << false << 401 << texts::codeUsed;
    QTest::newRow("same code after a restart") << 0 << 0 << true << 401 << texts::codeUsed;
    // The code of step 0 has never been used, yet it is refused because step 1 has already been
    // accepted.
    QTest::newRow("older code after a newer") << 1 << 0 << false << 401 << texts::codeUsed;
    QTest::newRow("older code, same window") << 0 << -1 << false << 401 << texts::codeUsed;
    // Rising steps are fine, even within one window at the same moment.
    QTest::newRow("newer code after an older") << -1 << 0 << false << 200 << "";
}

// Logs in twice, with a restart between if the row asks for it, then once more after the clock has
// moved two steps. The last log-in works in each row because the highest step spent before it is
// 1.
void TestDevService::oneTimeCodeLogsInOnce() {
    QFETCH(int, firstStep);
    QFETCH(int, secondStep);
    QFETCH(bool, restart);
    QFETCH(int, status);
    QFETCH(QString, error);
    const QByteArray secret = enrolAlice();
    QVERIFY(!secret.isEmpty());
    // With equal codes the second log-in would succeed or fail for the wrong reason, so such a
    // draw is skipped.
    if (firstStep != secondStep && f->codeNow(secret, firstStep) == f->codeNow(secret, secondStep))
        QSKIP("two steps share a code by chance");
    QCOMPARE(aliceLogsIn(secret, firstStep).status, 200);
    // The last accepted step has to be in the database; kept only in memory, it would be forgotten
    // here and the used code would work again.
    if (restart)
        QVERIFY(f->start());
    const ServiceReply second = aliceLogsIn(secret, secondStep);
    QCOMPARE(second.status, status);
    QCOMPARE(errorOf(second), error);
    QCOMPARE(second.body.contains(QStringLiteral("token")), status == 200);
    // The code of a later step is still good.
    f->now = f->now.addSecs(2 * totp::stepSeconds);
    QCOMPARE(aliceLogsIn(secret).status, 200);
}

// Registers by hand because enrolAlice() moves the clock on after confirming, and this test needs
// the very same code again. Confirming spends its step, so the log-in is refused although key and
// code are right. One step later the next code works.
void TestDevService::enrolmentCodeDoesNotLogIn() {
    const QByteArray secret = registerAlice();
    const QString enrolmentCode = f->codeNow(secret);
    QCOMPARE(f->post(QStringLiteral("register/verify"),
                     verifyBody(QStringLiteral("alice"), enrolmentCode))
                 .status,
             200);
    const ServiceReply replayed =
        f->post(QStringLiteral("login"),
                loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"), enrolmentCode));
    QCOMPARE(replayed.status, 401);
    QCOMPARE(errorOf(replayed), texts::codeUsed);
    f->now = f->now.addSecs(totp::stepSeconds);
    QCOMPARE(aliceLogsIn(secret).status, 200);
}

// A null code means none is sent, and "now" is replaced in the test, because the secret does not
// exist yet when the rows are made.
void TestDevService::unconfirmedRegistrationDoesNotLogIn_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("code"); // "now": the authenticator's current code
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("no code") << "correct horse" << QString() << 403 << texts::enrolmentUnfinished;
    // Whatever code is sent, the answer is the same: with the right key, the unfinished
    // registration decides before the code is looked at.
    QTest::newRow("zeros") << "correct horse"
                           << "000000" << 403 << texts::enrolmentUnfinished;
    QTest::newRow("the current code") << "correct horse"
                                      << "now" << 403 << texts::enrolmentUnfinished;
    // Only the key's owner learns that the registration waits for its code.
    QTest::newRow("wrong key") << "wrong horse" << QString() << 401 << texts::wrongCredentials;
}

void TestDevService::unconfirmedRegistrationDoesNotLogIn() {
    QFETCH(QString, key);
    QFETCH(QString, code);
    QFETCH(int, status);
    QFETCH(QString, error);
    const QByteArray secret = registerAlice();
    QVERIFY(!secret.isEmpty());
    // Tells null from text: only a null string becomes a JSON null, any other is sent as a code.
    const QJsonValue sent = code.isNull()                  ? QJsonValue()
                            : code == QLatin1String("now") ? QJsonValue(f->codeNow(secret))
                                                           : QJsonValue(code);
    const ServiceReply refused =
        f->post(QStringLiteral("login"), loginBody(QStringLiteral("alice"), key, sent));
    QCOMPARE(refused.status, status);
    QCOMPARE(errorOf(refused), error);
    QVERIFY(!refused.body.contains(QStringLiteral("token")));
    // A log-in is no way round the confirmation, which still takes the current code.
    QVERIFY(!f->store->findUser(QStringLiteral("alice"))->totpEnabled);
    // One row has just sent this very code in its log-in. It still confirms the registration, so a
    // refused log-in must not spend a code.
    QCOMPARE(f->post(QStringLiteral("register/verify"),
                     verifyBody(QStringLiteral("alice"), f->codeNow(secret)))
                 .status,
             200);
}

// The three kinds of failure are counted by the same rules, so they share one test.
void TestDevService::failedAttemptsBlockWithGrowingWait_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("wrong key") << "key";
    QTest::newRow("wrong code") << "code";
    QTest::newRow("wrong verification code") << "verification";
}

// Fails until the block sets in, then checks its length, that it ends on time, that it doubles
// with the next failure, and that a success clears it.
void TestDevService::failedAttemptsBlockWithGrowingWait() {
    QFETCH(QString, failure);
    const bool verification = failure == QLatin1String("verification");
    // Verification needs a registration that is still waiting; once confirmed, it would be refused
    // with 409 and never reach the code.
    const QByteArray secret = verification ? registerAlice() : enrolAlice();
    QVERIFY(!secret.isEmpty());
    QCOMPARE(f->post(QStringLiteral("register"), registrationBody(QStringLiteral("bob"))).status,
             200);
    // A code no step near now has, so that it fails whatever the clock says.
    const auto wrongCode = [&] {
        // Looks for a code that fails at this moment. At most three codes match at a time, so the
        // fourth candidate is the latest it can need. It is chosen anew for each attempt because
        // the clock moves.
        for (int candidate = 0;; ++candidate) {
            const QString code = QStringLiteral("%1").arg(candidate, 6, 10, QLatin1Char('0'));
            if (!totp::matches(secret, code, f->now.toSecsSinceEpoch()))
                return code;
        }
    };
    // One failed attempt of the kind the row names. Everything but the faulty part is right, so
    // nothing else can cause the refusal.
    const auto fail = [&] {
        if (verification)
            return f->post(QStringLiteral("register/verify"),
                           verifyBody(QStringLiteral("alice"), wrongCode()));
        if (failure == QLatin1String("key"))
            return aliceLogsIn(secret, 0, QStringLiteral("wrong horse"));
        return f->post(
            QStringLiteral("login"),
            loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"), wrongCode()));
    };
    // The same request with the right key and code, used both to show the block and to end the
    // series.
    const auto succeed = [&] {
        if (verification)
            return f->post(QStringLiteral("register/verify"),
                           verifyBody(QStringLiteral("alice"), f->codeNow(secret)));
        return aliceLogsIn(secret);
    };

    // Six failures are answered normally. The sixth starts the block, so the right credentials
    // sent next get 429.
    for (int i = 0; i < 6; ++i)
        QCOMPARE_NE(fail().status, 429);
    const int checksBefore = *f->keyChecks;
    ServiceReply blocked = succeed();
    QCOMPARE(blocked.status, 429);
    QCOMPARE(errorOf(blocked), QStringLiteral("СЛИШКОМ МНОГО ПОПЫТОК. ПОВТОРИТЕ ЧЕРЕЗ 30 С"));
    // The same number is in the text for the operator and in the field for the client.
    QCOMPARE(blocked.retryAfterSeconds, 30);
    QCOMPARE(*f->keyChecks, checksBefore); // no digest for a blocked identifier
    // Another identifier is not held up: its key is checked (bob has not confirmed his code).
    QCOMPARE(
        errorOf(f->post(QStringLiteral("login"),
                        loginBody(QStringLiteral("bob"), QStringLiteral("correct horse"), {}))),
        texts::enrolmentUnfinished);

    // With 29 of 30 seconds gone, 1 is left. The refused attempt does not lengthen the wait: a
    // second later the next one is let through.
    f->now = f->now.addSecs(29);
    QCOMPARE(errorOf(succeed()), texts::tooManyAttempts.arg(1));
    f->now = f->now.addSecs(1);
    // One more failure after the wait doubles the next one.
    QCOMPARE(fail().status, 401);
    blocked = succeed();
    // The count outlived the wait, so a single failure is enough for the next block, now 2 * 30 =
    // 60 seconds.
    QCOMPARE(errorOf(blocked), texts::tooManyAttempts.arg(60));
    f->now = f->now.addSecs(60);
    const ServiceReply accepted = succeed();
    QCOMPARE(accepted.status, 200);
    QVERIFY(accepted.body.contains(QStringLiteral("token")));
    // Success starts the count afresh.
    if (!verification) {
        // Had the count been kept, this failure would bring another block. The clock then moves
        // one step because the code of the current one is spent.
        QCOMPARE(fail().status, 401);
        f->now = f->now.addSecs(totp::stepSeconds);
        QCOMPARE(succeed().status, 200);
    }
}

// Two endpoints with three impossible identifiers each: too long, with a line break inside, and
// too short.
void TestDevService::malformedIdentifiersAreNotCounted_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("login");
    const QString huge(60000, QLatin1Char('a'));
    for (const char *endpoint : {"login", "register/verify"}) {
        QTest::addRow("%s: 60 000 characters", endpoint) << endpoint << huge;
        QTest::addRow("%s: a line break", endpoint) << endpoint << "ali\nce";
        QTest::addRow("%s: too short", endpoint) << endpoint << "al";
    }
}

void TestDevService::malformedIdentifiersAreNotCounted() {
    QFETCH(QString, endpoint);
    QFETCH(QString, login);
    // Counting them would keep each one for an hour: no registration can have such an
    // identifier, so there is nothing to protect and no block to impose.
    const QJsonObject body = endpoint == QLatin1String("login")
                                 ? loginBody(login, QStringLiteral("wrong horse"), {})
                                 : verifyBody(login, QStringLiteral("000000"));
    // Eight attempts are more than the six that block a real identifier, so a 429 would show if
    // these were counted.
    for (int i = 0; i < 8; ++i) {
        const ServiceReply refused = f->post(endpoint, body);
        QCOMPARE(refused.status, 401);
        // The texts are those a well-formed but unknown identifier gets, so the answer does not
        // speak of the format.
        QCOMPARE(errorOf(refused),
                 endpoint == QLatin1String("login") ? texts::wrongCredentials : texts::wrongCode);
    }
}

// Tests the table of failures by itself, with times handed in, so that it needs neither a service
// nor a clock.
void TestDevService::throttleTableStaysBounded() {
    ThrottlePolicy policy;
    policy.maxIdentifiers = 64;
    AttemptThrottle throttle(policy);
    const QDateTime start = DevServiceFixture::startTime();
    // Fills the table to its last place with one failure each, all older than anything that
    // follows.
    for (int i = 0; i < policy.maxIdentifiers; ++i)
        throttle.recordFailure(QStringLiteral("early%1").arg(i), start);
    const QDateTime blockedAt = start.addSecs(10 * 60);
    // One failure more than the policy lets pass, which is what starts a block. The table is full,
    // so an early entry has to give way to the victim.
    for (int i = 0; i <= policy.freeFailures; ++i)
        throttle.recordFailure(QStringLiteral("victim"), blockedAt);
    QVERIFY(throttle.blockedFor(QStringLiteral("victim"), blockedAt));

    // A flood of new identifiers makes room by forgetting the oldest failures first.
    const QDateTime flood = blockedAt.addSecs(10);
    // Eight new names need eight places. Plenty of the ten-minute-old entries are left to give up,
    // so the victim's block must survive.
    for (int i = 0; i < 8; ++i)
        throttle.recordFailure(QStringLiteral("flood%1").arg(i), flood);
    QVERIFY(throttle.identifiersCounted() <= policy.maxIdentifiers);
    QVERIFY(throttle.blockedFor(QStringLiteral("victim"), flood));
    // Goes on to 640 names, ten times what the table holds. From here only the size is checked,
    // after each entry, because by now the victim's entry may be among the oldest.
    for (int i = 0; i < 10 * policy.maxIdentifiers; ++i) {
        throttle.recordFailure(QStringLiteral("flood%1").arg(i), flood);
        QVERIFY(throttle.identifiersCounted() <= policy.maxIdentifiers);
    }
}

// The lifetime ends on the exact second: 15 * 60 - 1 seconds is still in time, 15 * 60 is not.
// Confirmed registrations do not expire, not even after a year.
void TestDevService::unconfirmedRegistrationExpires_data() {
    QTest::addColumn<int>("lifetimeMinutes");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("expired");
    QTest::newRow("unconfirmed, a second short of 15 min") << 15 << 15 * 60 - 1 << false << false;
    QTest::newRow("unconfirmed, 15 min") << 15 << 15 * 60 << false << true;
    QTest::newRow("unconfirmed, 5 min of 5") << 5 << 5 * 60 << false << true;
    QTest::newRow("confirmed, a year") << 15 << 365 * 24 * 3600 << true << false;
}

void TestDevService::unconfirmedRegistrationExpires() {
    QFETCH(int, lifetimeMinutes);
    QFETCH(int, ageSeconds);
    QFETCH(bool, confirmed);
    QFETCH(bool, expired);
    // Settings take effect with the start that follows, so the order of these two lines matters.
    f->settings.registrationLifetime = std::chrono::minutes(lifetimeMinutes);
    QVERIFY(f->start());
    const QByteArray secret = confirmed ? enrolAlice() : registerAlice();
    QVERIFY(!secret.isEmpty());
    // Until confirmed, the key alone gets no token, so none can outlive the registration.
    const ServiceReply early =
        f->post(QStringLiteral("login"),
                loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"),
                          confirmed ? QJsonValue(f->codeNow(secret)) : QJsonValue()));
    // A token appears only for a confirmed registration.
    QCOMPARE(early.body.contains(QStringLiteral("token")), confirmed);
    f->now = f->now.addSecs(ageSeconds);

    const ServiceReply loggedIn =
        f->post(QStringLiteral("login"),
                loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"),
                          confirmed ? QJsonValue(f->codeNow(secret)) : QJsonValue()));
    // An expired registration is answered like an unknown identifier, 401. One still waiting gets
    // 403, and a confirmed one logs in.
    QCOMPARE(loggedIn.status, expired ? 401 : confirmed ? 200 : 403);
    // The verification gives the same answer for a waiting registration and for an expired one, so
    // it does not reveal which it is.
    if (!confirmed) {
        const ServiceReply verified = f->post(QStringLiteral("register/verify"),
                                              verifyBody(QStringLiteral("alice"), "000000"));
        QCOMPARE(errorOf(verified), texts::wrongCode);
    }
    // The identifier is free again exactly when the registration expired.
    QJsonObject again = registrationBody();
    again[QStringLiteral("password")] = QStringLiteral("another password");
    QCOMPARE(f->post(QStringLiteral("register"), again).status, expired ? 200 : 409);
    // True either way: the old registration still stands, or the new one has taken its place.
    QCOMPARE(f->store->findUser(QStringLiteral("alice")).has_value(), true);
}

void TestDevService::tokenExpires_data() {
    QTest::addColumn<int>("lifetimeDays");
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<bool>("accepted");
    // The type is qint64 so that the products below match the column's type; Qt Test stops on a
    // mismatch. As with registrations, a token is refused from the exact end of its lifetime.
    constexpr qint64 day = 24 * 3600;
    QTest::newRow("a second short of 30 days") << 30 << 30 * day - 1 << true;
    QTest::newRow("30 days") << 30 << 30 * day << false;
    QTest::newRow("a year") << 30 << 365 * day << false;
    QTest::newRow("2 days of 1") << 1 << 2 * day << false;
    QTest::newRow("half a day of 1") << 1 << day / 2 << true;
}

// Takes a token, lets it age and tries it twice. The second try shows that being refused does not
// change its state.
void TestDevService::tokenExpires() {
    QFETCH(int, lifetimeDays);
    QFETCH(qint64, ageSeconds);
    QFETCH(bool, accepted);
    f->settings.tokenLifetime = std::chrono::days(lifetimeDays);
    QVERIFY(f->start());
    const QByteArray secret = enrolAlice();
    const QString token = aliceLogsIn(secret).body.value(QStringLiteral("token")).toString();
    QVERIFY(!token.isEmpty());
    f->now = f->now.addSecs(ageSeconds);
    for (int i = 0; i < 2; ++i) { // an expired token stays refused
        const ServiceReply reply =
            f->post(QStringLiteral("auto_login"), {{QStringLiteral("token"), token}});
        QCOMPARE(reply.status, accepted ? 200 : 401);
        QCOMPARE(errorOf(reply), accepted ? QString() : texts::unknownToken);
    }
    // A token issued now is good whatever the age of the earlier one.
    const QString fresh = aliceLogsIn(secret, 1).body.value(QStringLiteral("token")).toString();
    QCOMPARE(f->post(QStringLiteral("auto_login"), {{QStringLiteral("token"), fresh}}).status, 200);
}

// The capacities follow one pattern: the number of threads times the whole rounds that fit in the
// deadline, never less than one a thread and never more than the most allowed.
void TestDevService::digestsAdmittedAsTheyCanFinish_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("most");
    QTest::addColumn<QList<int>>("timesMs"); // of the digests that ended, in order
    QTest::addColumn<int>("capacity");       // with a deadline of 3 s
    // Without a timing there is nothing to reckon with, so each of the two threads gets one digest
    // and no queue forms.
    QTest::newRow("none timed yet: one a thread") << 2 << 256 << QList<int>() << 2;
    // Three rounds of one second fit in the deadline, and two threads make that 2 * 3 = 6.
    QTest::newRow("1 s each: three rounds") << 2 << 256 << QList<int>(8, 1000) << 6;
    QTest::newRow("slower than the deadline: still one a thread")
        << 2 << 256 << QList<int>(8, 4000) << 2;
    // At one millisecond each, thousands would fit; the limit of 10 decides.
    QTest::newRow("fast, up to the most") << 4 << 10 << QList<int>(8, 1) << 10;
    // Twelve slow digests have to outweigh the eight fast ones before them. At about 2000 ms only
    // one round fits in 3 s.
    QTest::newRow("a machine that got busy")
        << 1 << 256 << QList<int>(8, 500) + QList<int>(12, 2000) << 1;
    // At 500 ms six would fit. One digest of 3 s pulls that down to 2, but not to the 1 it would
    // give by itself, so the earlier timings still count.
    QTest::newRow("one slow digest among fast ones")
        << 1 << 256 << QList<int>(8, 500) + QList<int>{3000} << 2;
}

// Trains the admission with the row's timings, fills it to the expected capacity and asks for one
// more. An empty answer from admit() means admitted; otherwise it holds the time to wait.
void TestDevService::digestsAdmittedAsTheyCanFinish() {
    QFETCH(int, threads);
    QFETCH(int, most);
    QFETCH(QList<int>, timesMs);
    QFETCH(int, capacity);
    DigestAdmission admission(threads, std::chrono::seconds(3), most);
    // Each admission is paired with one finished(), so no place is taken when the capacity is read
    // below.
    for (const int milliseconds : timesMs) {
        QVERIFY(!admission.admit());
        admission.finished(std::chrono::milliseconds(milliseconds));
    }
    QCOMPARE(admission.capacity(), capacity);
    for (int i = 0; i < capacity; ++i)
        QVERIFY(!admission.admit());
    const std::optional<std::chrono::seconds> wait = admission.admit();
    QVERIFY(wait);
    // At least a second, so a client is never told to come back at once, and no more than five.
    QVERIFY(*wait >= std::chrono::seconds(1) && *wait <= std::chrono::seconds(5));
    // A digest that ends frees its place.
    admission.finished(std::chrono::milliseconds(timesMs.value(0, 1)));
    // Works for the row without timings as well: value(0, 1) falls back to 1 ms there.
    QVERIFY(!admission.admit());
}

// Holds digests under way so that the service is really full, then checks that further requests
// are turned away quickly and that the held ones still finish.
void TestDevService::digestsPastCapacityAreTurnedAway() {
    HeldDigests held;
    // One thread, so a single held digest stops all those behind it, and a limit low enough to
    // fill by hand.
    f->settings.digestThreads = 1;
    f->settings.mostDigestsUnderWay = 3;
    // Has to come before start(), which brings the changed settings into use.
    held.holdIn(f->settings);
    QVERIFY(f->start());
    // One digest timed (a fast one): from then on the most at once are admitted.
    held.release(1);
    // An unknown name costs a digest too, and this one supplies the first timing. Until then only
    // one digest a thread, here a single one, would be admitted, not three.
    QCOMPARE(f->post(QStringLiteral("login"),
                     loginBody(QStringLiteral("nobody"), QStringLiteral("key"), {}))
                 .status,
             401);
    // The tasks are kept and not waited for, since their digests cannot end until they are
    // released. Dropping them would lose the replies checked at the end.
    std::vector<QCoro::Task<ServiceReply>> admitted;
    for (int i = 0; i < f->settings.mostDigestsUnderWay; ++i)
        admitted.push_back(f->service->post(
            QStringLiteral("login"),
            QJsonDocument(loginBody(QStringLiteral("user%1").arg(i), QStringLiteral("key"), {}))
                .toJson()));
    // Two checks: the one already timed and the first of the held. The other admitted requests
    // have their place but no thread yet.
    QTRY_COMPARE(*f->keyChecks, 2); // the first held digest has started; the rest wait for it

    const int checksBefore = *f->keyChecks;
    // Logging in checks a digest and registering makes one, so both have to ask for a place first.
    for (const QJsonObject &body :
         {loginBody(QStringLiteral("alice"), QStringLiteral("correct horse"), {}),
          registrationBody(QStringLiteral("carol"))}) {
        // Only the registration form has a first name, which is enough to tell where each body
        // belongs.
        QCoro::Task<ServiceReply> answering = f->service->post(
            body.contains(QStringLiteral("first_name")) ? QStringLiteral("register")
                                                        : QStringLiteral("login"),
            QJsonDocument(body).toJson());
        // At once: a held digest would keep it waiting for ever.
        QTRY_VERIFY_WITH_TIMEOUT(answering.isReady(), 5000);
        // Ready by now, so this only collects the reply and cannot hang.
        const ServiceReply busy = QCoro::waitFor(std::move(answering));
        QCOMPARE(busy.status, 503);
        QCOMPARE(errorOf(busy), texts::serviceBusy.arg(busy.retryAfterSeconds));
        QVERIFY(busy.retryAfterSeconds >= 1);
    }
    QCOMPARE(*f->keyChecks, checksBefore); // turned away before any digest

    // Lets as many digests go as were admitted. Each of those log-ins then ends with 401, since
    // none of the names is registered.
    held.release(f->settings.mostDigestsUnderWay);
    for (QCoro::Task<ServiceReply> &task : admitted)
        QCOMPARE(QCoro::waitFor(std::move(task)).status, 401);
    // Carol is accepted now: the places are free again, and her refused attempt did not reserve
    // the name.
    QCOMPARE(f->post(QStringLiteral("register"), registrationBody(QStringLiteral("carol"))).status,
             200);
}

// Nobody confirms alice in this test, so the right key gives 403. After 16 minutes her
// registration has expired, and the same key is answered like an unknown one.
void TestDevService::unknownIdentifierCostsTheSameDigest_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("ageMinutes");
    QTest::addColumn<int>("status");
    QTest::newRow("known, right key") << "alice"
                                      << "correct horse" << 0 << 403;
    QTest::newRow("known, wrong key") << "alice"
                                      << "wrong horse" << 0 << 401;
    QTest::newRow("unknown identifier") << "mallory"
                                        << "correct horse" << 0 << 401;
    QTest::newRow("empty identifier") << ""
                                      << "correct horse" << 0 << 401;
    QTest::newRow("expired registration") << "alice"
                                          << "correct horse" << 16 << 401;
}

// Counts the key checks of one log-in and notes how costly each was. Both must be the same whether
// or not the name is registered, so that the time taken does not tell.
void TestDevService::unknownIdentifierCostsTheSameDigest() {
    QFETCH(QString, login);
    QFETCH(QString, key);
    QFETCH(int, ageMinutes);
    QFETCH(int, status);
    // Each key check is recorded with the iteration count of the digest it ran against.
    auto rounds = std::make_shared<QStringList>();
    f->settings.verifyKey = [rounds](const QString &offered, const QString &stored) {
        *rounds << stored.section(QLatin1Char('$'), 1, 1);
        return password_hash::verify(offered, stored);
    };
    QVERIFY(f->start());
    QCOMPARE(f->post(QStringLiteral("register"), registrationBody()).status, 200);
    f->now = f->now.addSecs(ageMinutes * 60);
    // Taken after the registration, so only the log-in's own check is counted.
    const int before = *f->keyChecks;
    const ServiceReply reply =
        f->post(QStringLiteral("login"), loginBody(login, key, QJsonValue()));
    QCOMPARE(reply.status, status);
    QCOMPARE(*f->keyChecks - before, 1);
    // Exactly one entry with the configured count. A name without a registration therefore has to
    // be checked against a digest made with the same count.
    QCOMPARE(*rounds, QStringList{QString::number(f->settings.passwordIterations)});
}

void TestDevService::databaseIsCreatedOwnerOnly() {
    // With no mask, the permissions found later are those the store itself asked for. Under a
    // usual mask the system would have removed some bits, and the test would prove less.
    const mode_t previous = umask(0);
    // The folder fresh does not exist yet, so opening the store has to create it, with permissions
    // of its own.
    const QString path = f->folder.filePath(QStringLiteral("fresh/users.sqlite"));
    std::optional<QString> error;
    {
        // The store is closed again before the file is inspected. An error is returned as text; no
        // value means it opened.
        UserStore store(path);
        error = store.open();
    }
    // The mask belongs to the whole process, so it is put back before the first check that could
    // leave this function.
    umask(previous);
    QVERIFY2(!error, qPrintable(error.value_or(QString())));
    struct stat file {};
    QCOMPARE(stat(QFile::encodeName(path).constData(), &file), 0);
    // The mask 0777 strips the file type from the mode: 0600 for the file, and 0700 for its
    // folder, which needs the execute bit to be entered.
    QCOMPARE(file.st_mode & 0777, 0600u);
    QCOMPARE(stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &file), 0);
    QCOMPARE(file.st_mode & 0777, 0700u);

    // A file left readable by an older version is tightened.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther));
    {
        // Opening an existing file has to set the permissions too, not only creating one.
        UserStore store(path);
        QVERIFY(!store.open());
    }
    QCOMPARE(stat(QFile::encodeName(path).constData(), &file), 0);
    QCOMPARE(file.st_mode & 0777, 0600u);
}

// Builds a database with the first layout by hand, then opens it with the store, which has to
// bring it up to date and keep its data.
void TestDevService::firstVersionDatabaseIsUpgraded() {
    const QString path = f->folder.filePath(QStringLiteral("old.sqlite"));
    {
        // The handle and the query live in this block, so the connection is closed and can be
        // removed before the store opens the same file.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The first layout as it was, written out so that changes to the store's own table do not
        // reach it. It has no column for the last accepted code step.
        QVERIFY(query.exec(QStringLiteral(
            "CREATE TABLE users (login TEXT PRIMARY KEY NOT NULL, password_hash TEXT NOT NULL,"
            " first_name TEXT NOT NULL, last_name TEXT NOT NULL, birth_date TEXT NOT NULL,"
            " telegram TEXT NOT NULL, level INTEGER NOT NULL DEFAULT 0, totp_secret TEXT NOT NULL,"
            " totp_enabled INTEGER NOT NULL DEFAULT 0, legal_accepted_at TEXT,"
            " created_at TEXT NOT NULL)")));
        QVERIFY(query.exec(QStringLiteral(
            "INSERT INTO users VALUES ('olga', 'x', 'Ольга', '', '01.01.1990', '', 3, 'AAAA', 1,"
            " NULL, '2025-01-01T00:00:00Z')")));
        // The version number in the file tells the store which layout it has before it.
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 1")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    UserStore store(path);
    QVERIFY(!store.open());
    const std::optional<UserRecord> olga = store.findUser(QStringLiteral("olga"));
    QVERIFY(olga);
    QCOMPARE(olga->level, 3);
    // No step has been accepted yet. Any real step is greater than -1, so the first code after the
    // upgrade is not taken for a used one.
    QCOMPARE(olga->lastCodeStep, -1);
    // Step 5 is later than -1 and is recorded; offered again it is no longer later than the last
    // one, so it is refused.
    QVERIFY(store.acceptCodeStep(QStringLiteral("olga"), 5));
    QVERIFY(!store.acceptCodeStep(QStringLiteral("olga"), 5));
}

// Runs with a QCoreApplication and no window system, which still supplies the event loop that the
// awaited replies need.
QTEST_GUILESS_MAIN(TestDevService)
#include "tst_devservice.moc"
