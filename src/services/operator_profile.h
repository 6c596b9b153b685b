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
