/*
 * Turns the TLS errors of a refused connection into two texts. operatorText names a single cause,
 * picked by a fixed order of checks and not by the order of the list, while reasons joins the
 * wording of every error.
 */
#include "services/tls_failure.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace {

// True when at least one error is of one of the kinds. An empty list matches nothing, so in
// operatorText it falls through to the check for emptiness.
bool anyOf(const QList<QSslError> &errors, std::initializer_list<QSslError::SslError> kinds) {
    return std::any_of(errors.begin(), errors.end(), [kinds](const QSslError &error) {
        return std::find(kinds.begin(), kinds.end(), error.error()) != kinds.end();
    });
}

} // namespace

namespace TlsFailure {

// An untrusted issuer is named first: with it, the certificate's other claims mean nothing.
QString operatorText(const QList<QSslError> &errors) {
    const QString refused = QStringLiteral("СЕРТИФИКАТ СЕРВЕРА НЕ ПРИНЯТ");
    if (anyOf(errors, {QSslError::SelfSignedCertificate, QSslError::SelfSignedCertificateInChain,
                       QSslError::UnableToGetIssuerCertificate,
                       QSslError::UnableToGetLocalIssuerCertificate,
                       QSslError::UnableToVerifyFirstCertificate, QSslError::CertificateUntrusted,
                       QSslError::InvalidCaCertificate, QSslError::CertificateRejected}))
        return refused + QStringLiteral(": ИЗДАТЕЛЬ НЕ ВЫЗЫВАЕТ ДОВЕРИЯ");
    // With CertificateExpired and HostNameMismatch both in the list, in either order, this check
    // returns first and the expiry goes unnamed.
    if (anyOf(errors, {QSslError::HostNameMismatch}))
        return refused + QStringLiteral(": ВЫДАН ДРУГОМУ АДРЕСУ");
    if (anyOf(errors, {QSslError::CertificateExpired}))
        return refused + QStringLiteral(": СРОК ДЕЙСТВИЯ ИСТЁК");
    if (anyOf(errors, {QSslError::CertificateNotYetValid}))
        return refused + QStringLiteral(": СРОК ДЕЙСТВИЯ ЕЩЁ НЕ НАСТАЛ");
    // Without errors there is nothing to hold against the certificate, so the text speaks only of
    // the connection.
    if (errors.isEmpty())
        return QStringLiteral("ЗАЩИЩЁННОЕ СОЕДИНЕНИЕ НЕ УСТАНОВЛЕНО");
    return refused;
}

QString reasons(const QList<QSslError> &errors) {
    QStringList texts;
    for (const QSslError &error : errors)
        texts << error.errorString();
    return texts.join(QStringLiteral("; "));
}

} // namespace TlsFailure
