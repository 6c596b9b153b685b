#pragma once

#include <QList>
#include <QSslError>
#include <QString>

// What the operator reads when the service's certificate was refused: a short text of the
// client's own for the common causes (an issuer the system does not trust, a certificate for
// another host, one past its dates). Qt's own wording, in English, goes to the diagnostic line.
namespace TlsFailure {

QString operatorText(const QList<QSslError> &errors);
// Qt's reasons, for the diagnostic line.
QString reasons(const QList<QSslError> &errors);

} // namespace TlsFailure
