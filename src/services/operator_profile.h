#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The console's parameters, as taken from the operator record that the service returns.
struct ConsoleProfile {
    QString username;
    QString level;
    QString firstName;
    QString lastName;
    std::optional<QString> avatar;
    bool legalAccepted = false;
    // Not one of the console's parameters: the log-in token of this session, which proves the
    // operator's identity to the service where a request needs it (the contract's acceptance).
    // The profile's "token" when it has one; the start-up log-in puts the stored one here.
    QString sessionToken = {};
};

enum class NameForm {
    asReceived, // start-up with a stored token: the names must already be texts
    upperCased, // interactive log-in and registration: any value, as text, upper-cased
};

// Maps a profile onto the console's parameters. Absent when the record cannot open the console:
// no text "username", or (as received) a first or last name that is not text.
std::optional<ConsoleProfile> consoleProfileFrom(const QJsonObject &profile, NameForm form);

// The console's reading of the level: a whole number with optional sign and surrounding blanks,
// anything else 0.
int userLevelFrom(const QString &level);
