#pragma once

#include <QString>

// Log-in tokens: 32 random bytes handed to the client once, and kept by the service only as
// their SHA-256 digest, so that a copy of the database holds no usable token.
namespace session_token {

QString issue();
QString digest(const QString &token);

} // namespace session_token
