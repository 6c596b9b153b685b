#pragma once

#include <QString>

// The names both sides of the service's wire use, the client and the dev service alike: its
// endpoints, the fields of its bodies, and the fixed refusals that the client acts on. A name
// spelt differently on one side would pass each side's own tests and break only between them.
namespace protocol {

// POST endpoints are joined to the base address with a "/"; the version query is a GET path.
namespace endpoint {
inline const QString autoLogin = QStringLiteral("auto_login");
inline const QString login = QStringLiteral("login");
inline const QString registration = QStringLiteral("register");
inline const QString verifyRegistration = QStringLiteral("register/verify");
inline const QString acceptLegal = QStringLiteral("legal/accept");
inline const QString checkUpdate = QStringLiteral("/system/check_update");
} // namespace endpoint

namespace field {
// Requests.
inline const QString login = QStringLiteral("login");
inline const QString password = QStringLiteral("password");
inline const QString totpCode = QStringLiteral("totp_code");
inline const QString code = QStringLiteral("code");
inline const QString birthDate = QStringLiteral("birth_date");
inline const QString telegram = QStringLiteral("telegram");
// The operator profile; "username" also names whose contract is accepted.
inline const QString username = QStringLiteral("username");
inline const QString level = QStringLiteral("level");
inline const QString firstName = QStringLiteral("first_name");
inline const QString lastName = QStringLiteral("last_name");
inline const QString avatar = QStringLiteral("avatar");
inline const QString legalAccepted = QStringLiteral("legal_accepted");
inline const QString token = QStringLiteral("token");
// Replies.
inline const QString error = QStringLiteral("error");
inline const QString totpUri = QStringLiteral("totp_uri");
inline const QString latestVersion = QStringLiteral("latest_version");
inline const QString downloadUrl = QStringLiteral("download_url");
} // namespace field

namespace refusal {
// The log-in's answer to a key without a one-time code when the operator has one.
inline const QString codeRequired = QStringLiteral("ТРЕБУЕТСЯ КОД 2FA");
} // namespace refusal

} // namespace protocol
