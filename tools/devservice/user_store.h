#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <optional>

// One registered operator as the service keeps it.
struct UserRecord {
    QString login;
    QString passwordHash;
    QString firstName;
    QString lastName;
    QString birthDate;
    QString telegram;
    int level = 0;
    QString totpSecret; // base32
    bool totpEnabled = false;
    bool legalAccepted = false;
    QDateTime createdAt;
    // The time step of the last one-time code accepted at log-in; -1 before the first.
    qint64 lastCodeStep = -1;
};

// Who a log-in token belongs to, and since when.
struct TokenOwner {
    QString login;
    QDateTime issuedAt;
};

// The service's SQLite database: operators and the digests of their log-in tokens. Every
// statement is prepared with bound values. The file is created readable by its owner only, since
// it holds the one-time-password secrets. One connection, used only on the thread that opened it.
class UserStore {
public:
    explicit UserStore(QString path);
    ~UserStore();
    UserStore(const UserStore &) = delete;
    UserStore &operator=(const UserStore &) = delete;

    // ~/.local/share/drovik-devservice/drovik-devservice.sqlite, or the platform's equivalent.
    static QString defaultPath();

    // Creates the file (owner-only from the start), its folder and the tables as needed, and
    // tightens an older file to owner-only. On failure, the reason.
    std::optional<QString> open();
    QString path() const { return _path; }

    enum class AddOutcome { added, duplicate, failed };
    AddOutcome addUser(const UserRecord &user);
    // nullopt when there is no such user; a database failure sets *failed when given.
    std::optional<UserRecord> findUser(const QString &login, bool *failed = nullptr);

    // Each returns false when no such user exists or the database refused the change.
    bool enableTotp(const QString &login);
    bool setLevel(const QString &login, int level);
    bool recordLegalAcceptance(const QString &login);
    // Records step as the last accepted one-time code, unless a step as late or later already is;
    // false then (a replayed code), as for an unknown user.
    bool acceptCodeStep(const QString &login, qint64 step);
    // Forgets a registration whose second factor was never confirmed; a confirmed one stays.
    bool removeUnconfirmedUser(const QString &login);

    bool addTokenDigest(const QString &digest, const QString &login, const QDateTime &issuedAt);
    std::optional<TokenOwner> tokenOwner(const QString &digest, bool *failed = nullptr);
    bool removeTokenDigest(const QString &digest);

private:
    std::optional<QString> upgradeSchema(QSqlQuery &query) const;
    // Statements take their values only as bound parameters.
    QSqlQuery prepared(const QString &sql, const QVariantList &values) const;
    // Runs a prepared statement, logging a failure; *failed (when given) says whether it failed.
    static bool run(QSqlQuery &query, const char *what, bool *failed = nullptr);

    QString _path;
    QString _connectionName;
};
