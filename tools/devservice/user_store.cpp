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

#include "devservice_log.h"

namespace {

constexpr int schemaVersion = 1;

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

QString nowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

UserStore::UserStore(QString path)
    : _path(std::move(path))
    , _connectionName(QStringLiteral("devservice-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

UserStore::~UserStore() {
    // The connection must be out of scope everywhere before it can be removed.
    if (QSqlDatabase::contains(_connectionName)) {
        QSqlDatabase::database(_connectionName, false).close();
        QSqlDatabase::removeDatabase(_connectionName);
    }
}

QString UserStore::defaultPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/drovik-devservice");
    return folder + QStringLiteral("/drovik-devservice.sqlite");
}

std::optional<QString> UserStore::open() {
    const QFileInfo file(_path);
    const QString folder = file.absolutePath();
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            return QStringLiteral("cannot create the folder %1").arg(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
    if (!db.isValid())
        return QStringLiteral("the Qt SQLite driver is not installed");
    db.setDatabaseName(file.absoluteFilePath());
    // A set-level run may write while the service runs: wait for its lock instead of failing.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return db.lastError().text();
    QFile::setPermissions(file.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner);

    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return query.lastError().text();
    for (const char *statement : schema)
        if (!query.exec(QString::fromLatin1(statement)))
            return query.lastError().text();
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return query.lastError().text();
    const int version = query.value(0).toInt();
    if (version > schemaVersion)
        return QStringLiteral("the database was written by a newer version (schema %1)")
            .arg(version);
    if (version < schemaVersion &&
        !query.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion)))
        return query.lastError().text();
    return std::nullopt;
}

UserStore::AddOutcome UserStore::addUser(const UserRecord &user) {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(QStringLiteral(
        "INSERT INTO users (login, password_hash, first_name, last_name, birth_date, telegram,"
        " level, totp_secret, totp_enabled, legal_accepted_at, created_at)"
        " VALUES (:login, :password_hash, :first_name, :last_name, :birth_date, :telegram,"
        " :level, :totp_secret, :totp_enabled, :legal_accepted_at, :created_at)"
        " ON CONFLICT(login) DO NOTHING"));
    query.bindValue(QStringLiteral(":login"), user.login);
    query.bindValue(QStringLiteral(":password_hash"), user.passwordHash);
    query.bindValue(QStringLiteral(":first_name"), notNull(user.firstName));
    query.bindValue(QStringLiteral(":last_name"), notNull(user.lastName));
    query.bindValue(QStringLiteral(":birth_date"), notNull(user.birthDate));
    query.bindValue(QStringLiteral(":telegram"), notNull(user.telegram));
    query.bindValue(QStringLiteral(":level"), user.level);
    query.bindValue(QStringLiteral(":totp_secret"), user.totpSecret);
    query.bindValue(QStringLiteral(":totp_enabled"), user.totpEnabled ? 1 : 0);
    query.bindValue(QStringLiteral(":legal_accepted_at"),
                    user.legalAccepted ? QVariant(nowText()) : QVariant());
    query.bindValue(QStringLiteral(":created_at"), nowText());
    if (!query.exec()) {
        qCWarning(lcDevService) << "adding a user failed:" << query.lastError().text();
        return AddOutcome::failed;
    }
    return query.numRowsAffected() == 1 ? AddOutcome::added : AddOutcome::duplicate;
}

std::optional<UserRecord> UserStore::findUser(const QString &login, bool *failed) {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(QStringLiteral(
        "SELECT login, password_hash, first_name, last_name, birth_date, telegram, level,"
        " totp_secret, totp_enabled, legal_accepted_at IS NOT NULL FROM users WHERE login = ?"));
    query.addBindValue(login);
    const bool ran = query.exec();
    if (failed)
        *failed = !ran;
    if (!ran) {
        qCWarning(lcDevService) << "reading a user failed:" << query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    UserRecord user;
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
    return user;
}

bool UserStore::updateUser(const QString &sql, const QString &login, const QVariant &value) {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(sql);
    if (value.isValid())
        query.addBindValue(value);
    query.addBindValue(login);
    if (!query.exec()) {
        qCWarning(lcDevService) << "updating a user failed:" << query.lastError().text();
        return false;
    }
    return query.numRowsAffected() == 1;
}

bool UserStore::enableTotp(const QString &login) {
    return updateUser(QStringLiteral("UPDATE users SET totp_enabled = 1 WHERE login = ?"), login);
}

bool UserStore::setLevel(const QString &login, int level) {
    return updateUser(QStringLiteral("UPDATE users SET level = ? WHERE login = ?"), login, level);
}

bool UserStore::recordLegalAcceptance(const QString &login) {
    // The first acceptance is the one on record; accepting again changes nothing.
    return updateUser(QStringLiteral("UPDATE users SET legal_accepted_at ="
                                     " COALESCE(legal_accepted_at, ?) WHERE login = ?"),
                      login, nowText());
}

bool UserStore::addTokenDigest(const QString &digest, const QString &login) {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(
        QStringLiteral("INSERT INTO tokens (token_sha256, login, issued_at) VALUES (?, ?, ?)"));
    query.addBindValue(digest);
    query.addBindValue(login);
    query.addBindValue(nowText());
    if (!query.exec()) {
        qCWarning(lcDevService) << "storing a token failed:" << query.lastError().text();
        return false;
    }
    return true;
}

std::optional<QString> UserStore::loginForTokenDigest(const QString &digest, bool *failed) {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(QStringLiteral("SELECT login FROM tokens WHERE token_sha256 = ?"));
    query.addBindValue(digest);
    const bool ran = query.exec();
    if (failed)
        *failed = !ran;
    if (!ran) {
        qCWarning(lcDevService) << "reading a token failed:" << query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}
