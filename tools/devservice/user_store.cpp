/*
 * Keeps users and log-in tokens in one SQLite file. open must succeed before the other operations:
 * it prepares folder and file, connects, creates the tables and upgrades older ones. After that
 * each operation builds its statement with prepared and executes it with run, which logs failures.
 * Rules that must hold between concurrent writers, such as unique logins and one-time code steps,
 * are decided inside single SQL statements, and the affected row count tells the outcome.
 */
#include "user_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "devservice_log.h"

namespace {

// Kept in the file as user_version. Raise it together with a new step in upgradeSchema.
constexpr int schemaVersion = 2;

// IF NOT EXISTS leaves an existing table as it is, so a column added here must also be added by
// upgradeSchema for older files.
const char *const schema[] = {
    "CREATE TABLE IF NOT EXISTS users ("
    " login TEXT PRIMARY KEY NOT NULL,"
    " password_hash TEXT NOT NULL,"
    " first_name TEXT NOT NULL,"
    " last_name TEXT NOT NULL,"
    " birth_date TEXT NOT NULL,"
    " telegram TEXT NOT NULL,"
    " level INTEGER NOT NULL DEFAULT 0,"
    " totp_secret TEXT NOT NULL,"
    " totp_enabled INTEGER NOT NULL DEFAULT 0,"
    " totp_last_step INTEGER NOT NULL DEFAULT -1,"
    " legal_accepted_at TEXT,"
    " created_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tokens ("
    " token_sha256 TEXT PRIMARY KEY NOT NULL,"
    " login TEXT NOT NULL REFERENCES users(login) ON DELETE CASCADE,"
    " issued_at TEXT NOT NULL)",
};

// A null QString binds as SQL NULL; the text columns hold "" for "nothing given".
QString notNull(const QString &text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Stored as UTC in whole seconds; milliseconds are lost, so a time read back can be slightly
// earlier than the one given.
QString timeText(const QDateTime &time) {
    return time.toUTC().toString(Qt::ISODate);
}

QString nowText() {
    return timeText(QDateTime::currentDateTimeUtc());
}

QDateTime timeOf(const QVariant &text) {
    QDateTime time = QDateTime::fromString(text.toString(), Qt::ISODate);
    // Marks the value as UTC without shifting it, so a text lacking a zone suffix is not taken for
    // local time.
    time.setTimeSpec(Qt::UTC);
    return time;
}

constexpr QFile::Permissions ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

std::optional<QString> createOwnerOnly(const QString &file) {
    // SQLite would create the file with the process's umask; made here first, it never exists
    // with wider access. SQLite gives its journal files the mode of the database file.
    const QByteArray name = QFile::encodeName(file);
    // O_EXCL makes the call fail if the file has appeared since the existence check. The empty
    // file left behind is a valid new database to SQLite.
    const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return QStringLiteral("cannot create %1: %2")
            .arg(file, QString::fromLocal8Bit(strerror(errno)));
    ::close(descriptor);
    return std::nullopt;
}

} // namespace

// Touches no file yet. Qt keeps connections in a process-wide table by name, so the random part
// lets several stores exist side by side.
UserStore::UserStore(QString path)
    : _path(std::move(path))
    , _connectionName(QStringLiteral("devservice-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

UserStore::~UserStore() {
    // The connection must be out of scope everywhere before it can be removed.
    if (QSqlDatabase::contains(_connectionName)) {
        // The false argument avoids opening the connection just to close it. The temporary handle
        // dies at the end of this statement, before the removal below. If open was never reached,
        // there is no connection to remove.
        QSqlDatabase::database(_connectionName, false).close();
        QSqlDatabase::removeDatabase(_connectionName);
    }
}

QString UserStore::defaultPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/drovik-devservice");
    return folder + QStringLiteral("/drovik-devservice.sqlite");
}

// Returns nullopt on success and an error text otherwise. Qt ties a connection to the thread that
// created it, so use the store from the thread that calls this.
std::optional<QString> UserStore::open() {
    const QFileInfo file(_path);
    const QString folder = file.absolutePath();
    if (!QDir(folder).exists()) {
        // Parent folders get ordinary permissions; only the last folder is created for the owner
        // alone. A folder that already exists keeps its mode.
        if (!QDir().mkpath(QFileInfo(folder).absolutePath()) ||
            !QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return QStringLiteral("cannot create the folder %1").arg(folder);
    }
    if (file.exists())
        QFile::setPermissions(file.absoluteFilePath(), ownerOnlyFile);
    else if (const std::optional<QString> error = createOwnerOnly(file.absoluteFilePath()))
        return error;

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
    if (!db.isValid())
        return QStringLiteral("the Qt SQLite driver is not installed");
    // The name and the options take effect only when set before db.open().
    db.setDatabaseName(file.absoluteFilePath());
    // A set-level run may write while the service runs: wait for its lock instead of failing.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return db.lastError().text();

    QSqlQuery query(db);
    // SQLite keeps this switch per connection and normally starts with it off. Without it,
    // deleting a user would leave that user's tokens behind, as ON DELETE CASCADE would do
    // nothing.
    if (!query.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return query.lastError().text();
    for (const char *statement : schema)
        if (!query.exec(QString::fromLatin1(statement)))
            return query.lastError().text();
    return upgradeSchema(query);
}

// Expects the tables to exist already. A new file reports version 0 and passes through the same
// steps as an old one.
std::optional<QString> UserStore::upgradeSchema(QSqlQuery &query) const {
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return query.lastError().text();
    const int version = query.value(0).toInt();
    // Refuses the file instead of guessing at a layout this code does not know.
    if (version > schemaVersion)
        return QStringLiteral("the database was written by a newer version (schema %1)")
            .arg(version);
    if (version == schemaVersion)
        return std::nullopt;
    // A first-version file lacks the replay guard's column; a new file has it from CREATE TABLE.
    bool hasLastStep = false;
    // Each result row describes one column, with its name at index 1. Adding a column that exists
    // is an error in SQLite, hence the look before ALTER TABLE.
    if (!query.exec(QStringLiteral("PRAGMA table_info(users)")))
        return query.lastError().text();
    while (query.next())
        hasLastStep = hasLastStep || query.value(1).toString() == QLatin1String("totp_last_step");
    if (!hasLastStep &&
        !query.exec(QStringLiteral(
            "ALTER TABLE users ADD COLUMN totp_last_step INTEGER NOT NULL DEFAULT -1")))
        return query.lastError().text();
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion)))
        return query.lastError().text();
    return std::nullopt;
}

// lastCodeStep is not taken from the record: the column starts at its default of -1, below any
// real step. Login, password hash and secret are bound as given, so a null one breaks NOT NULL and
// gives failed.
UserStore::AddOutcome UserStore::addUser(const UserRecord &user) {
    QSqlQuery query = prepared(
        QStringLiteral("INSERT INTO users (login, password_hash, first_name, last_name, birth_date,"
                       " telegram, level, totp_secret, totp_enabled, legal_accepted_at, created_at)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(login) DO NOTHING"),
        {user.login, user.passwordHash, notNull(user.firstName), notNull(user.lastName),
         notNull(user.birthDate), notNull(user.telegram), user.level, user.totpSecret,
         user.totpEnabled ? 1 : 0, user.legalAccepted ? QVariant(nowText()) : QVariant(),
         user.createdAt.isValid() ? timeText(user.createdAt) : nowText()});
    if (!run(query, "adding a user"))
        return AddOutcome::failed;
    // On a taken login the statement succeeds but inserts nothing, so zero rows means duplicate.
    return query.numRowsAffected() == 1 ? AddOutcome::added : AddOutcome::duplicate;
}

// Returns nullopt both for an unknown login and for a database error; pass failed to tell them
// apart.
std::optional<UserRecord> UserStore::findUser(const QString &login, bool *failed) {
    QSqlQuery query =
        prepared(QStringLiteral(
                     "SELECT login, password_hash, first_name, last_name, birth_date, telegram,"
                     " level, totp_secret, totp_enabled, legal_accepted_at IS NOT NULL, created_at,"
                     " totp_last_step"
                     " FROM users WHERE login = ?"),
                 {login});
    if (!run(query, "reading a user", failed) || !query.next())
        return std::nullopt;
    UserRecord user;
    // Values are read by position, so keep these indexes in step with the SELECT list. Index 9 is
    // the result of IS NOT NULL, not the acceptance time.
    user.login = query.value(0).toString();
    user.passwordHash = query.value(1).toString();
    user.firstName = query.value(2).toString();
    user.lastName = query.value(3).toString();
    user.birthDate = query.value(4).toString();
    user.telegram = query.value(5).toString();
    user.level = query.value(6).toInt();
    user.totpSecret = query.value(7).toString();
    user.totpEnabled = query.value(8).toInt() != 0;
    user.legalAccepted = query.value(9).toInt() != 0;
    user.createdAt = timeOf(query.value(10));
    user.lastCodeStep = query.value(11).toLongLong();
    return user;
}

// SQLite counts matched rows even when the value stays the same, so enabling twice returns true;
// an unknown login returns false.
bool UserStore::enableTotp(const QString &login) {
    QSqlQuery query =
        prepared(QStringLiteral("UPDATE users SET totp_enabled = 1 WHERE login = ?"), {login});
    return run(query, "enabling the second factor") && query.numRowsAffected() == 1;
}

// The level is stored without a range check.
bool UserStore::setLevel(const QString &login, int level) {
    QSqlQuery query =
        prepared(QStringLiteral("UPDATE users SET level = ? WHERE login = ?"), {level, login});
    return run(query, "setting a level") && query.numRowsAffected() == 1;
}

bool UserStore::recordLegalAcceptance(const QString &login) {
    // The first acceptance is the one on record; accepting again changes nothing.
    QSqlQuery query = prepared(QStringLiteral("UPDATE users SET legal_accepted_at ="
                                              " COALESCE(legal_accepted_at, ?) WHERE login = ?"),
                               {nowText(), login});
    // Also true for a repeated acceptance, because the row still matches.
    return run(query, "recording an acceptance") && query.numRowsAffected() == 1;
}

// With 100 on record, step 100 or 99 matches no row and returns false, while 101 is stored and
// returns true. False also covers an unknown login and a database error.
bool UserStore::acceptCodeStep(const QString &login, qint64 step) {
    // One statement decides, so two log-ins with the same code cannot both pass.
    QSqlQuery query = prepared(QStringLiteral("UPDATE users SET totp_last_step = ?"
                                              " WHERE login = ? AND totp_last_step < ?"),
                               {step, login, step});
    return run(query, "recording a one-time code") && query.numRowsAffected() == 1;
}

// The totp_enabled condition protects a confirmed account: nothing is deleted and the result is
// false. Tokens of a removed user go with the row.
bool UserStore::removeUnconfirmedUser(const QString &login) {
    QSqlQuery query =
        prepared(QStringLiteral("DELETE FROM users WHERE login = ? AND totp_enabled = 0"), {login});
    return run(query, "removing an unconfirmed registration") && query.numRowsAffected() == 1;
}

// The login must belong to an existing user and the digest must be new; otherwise a constraint
// fails and the result is false.
bool UserStore::addTokenDigest(const QString &digest, const QString &login,
                               const QDateTime &issuedAt) {
    QSqlQuery query = prepared(
        QStringLiteral("INSERT INTO tokens (token_sha256, login, issued_at) VALUES (?, ?, ?)"),
        {digest, login, timeText(issuedAt)});
    return run(query, "storing a token");
}

std::optional<TokenOwner> UserStore::tokenOwner(const QString &digest, bool *failed) {
    QSqlQuery query = prepared(
        QStringLiteral("SELECT login, issued_at FROM tokens WHERE token_sha256 = ?"), {digest});
    if (!run(query, "reading a token", failed) || !query.next())
        return std::nullopt;
    // Leaves any expiry decision to the caller, who gets the issue time.
    return TokenOwner{query.value(0).toString(), timeOf(query.value(1))};
}

// True also when no such token existed, since rows are not counted; removing twice is therefore no
// error.
bool UserStore::removeTokenDigest(const QString &digest) {
    QSqlQuery query =
        prepared(QStringLiteral("DELETE FROM tokens WHERE token_sha256 = ?"), {digest});
    return run(query, "removing a token");
}

// Values fill the "?" marks in order, so a value used twice in the SQL must be listed twice, as
// acceptCodeStep does with step.
QSqlQuery UserStore::prepared(const QString &sql, const QVariantList &values) const {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query;
}

bool UserStore::run(QSqlQuery &query, const char *what, bool *failed) {
    const bool ran = query.exec();
    // Set on success too, so the caller's flag needs no initial value.
    if (failed)
        *failed = !ran;
    if (!ran)
        qCWarning(lcDevService).noquote() << what << "failed:" << query.lastError().text();
    return ran;
}
