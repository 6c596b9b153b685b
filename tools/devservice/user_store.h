#pragma once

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
};

// The service's SQLite database: operators and the digests of their log-in tokens. Every
// statement is prepared with bound values. The file is readable by its owner only, since it
// holds the one-time-password secrets.
class UserStore {
public:
    explicit UserStore(QString path);
    ~UserStore();
    UserStore(const UserStore &) = delete;
    UserStore &operator=(const UserStore &) = delete;

    // ~/.local/share/drovik-devservice/drovik-devservice.sqlite, or the platform's equivalent.
    static QString defaultPath();

    // Creates the file, its folder and the tables as needed. On failure, the reason.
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

    bool addTokenDigest(const QString &digest, const QString &login);
    std::optional<QString> loginForTokenDigest(const QString &digest, bool *failed = nullptr);

private:
    // Statements take their values only as bound parameters.
    QSqlQuery prepared(const QString &sql, const QVariantList &values) const;
    // Runs a prepared statement, logging a failure; *failed (when given) says whether it failed.
    static bool run(QSqlQuery &query, const char *what, bool *failed = nullptr);

    QString _path;
    QString _connectionName;
};
