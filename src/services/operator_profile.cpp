#include "services/operator_profile.h"

#include <QRegularExpression>

#include "protocol/service_protocol.h"
#include "services/json_text.h"

namespace {

bool isAbsent(const QJsonValue &value) {
    return value.isNull() || value.isUndefined();
}

std::optional<QString> nameFrom(const QJsonValue &value, const QString &fallback, NameForm form) {
    // The fallback stands in for a missing or null name in both forms; an empty text counts as
    // present and is kept.
    if (isAbsent(value))
        return fallback;
    if (form == NameForm::upperCased)
        return jsonScalarText(value).toUpper();
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<ConsoleProfile> consoleProfileFrom(const QJsonObject &profile, NameForm form) {
    const QJsonValue username = profile.value(protocol::field::username);
    if (!username.isString())
        return std::nullopt;
    const auto firstName =
        nameFrom(profile.value(protocol::field::firstName), QStringLiteral("UNKNOWN"), form);
    const auto lastName =
        nameFrom(profile.value(protocol::field::lastName), QStringLiteral("AGENT"), form);
    if (!firstName || !lastName)
        return std::nullopt;

    const QJsonValue level = profile.value(protocol::field::level);
    const QJsonValue avatar = profile.value(protocol::field::avatar);
    return ConsoleProfile{
        username.toString(),
        isAbsent(level) ? QStringLiteral("0") : jsonScalarText(level),
        *firstName,
        *lastName,
        isAbsent(avatar) ? std::nullopt : std::optional<QString>(jsonScalarText(avatar)),
        profile.value(protocol::field::legalAccepted) == QJsonValue(true),
        profile.value(protocol::field::token).toString(),
    };
}

int userLevelFrom(const QString &level) {
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*([+-]?\\d+)\\s*$"));
    const QRegularExpressionMatch match = wholeNumber.match(level);
    // " +7 " passes and yields 7, while "7.5" and an empty text do not match and yield 0.
    if (!match.hasMatch())
        return 0;
    bool fits = false;
    const int value = match.captured(1).toInt(&fits);
    // A whole number outside the range of int, such as 3000000000, matches the pattern but still
    // reads as 0.
    return fits ? value : 0;
}
