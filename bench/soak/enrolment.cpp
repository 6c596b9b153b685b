/*
 * Registers an operator, derives a one-time code from the secret in the reply and confirms the
 * registration with it. Every early return carries only an error, so token and secret are filled
 * together, once both calls have succeeded.
 */
#include "enrolment.h"

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

#include "services/api_service.h"
#include "services/json_text.h"
#include "totp.h"

// Login and key are taken by value so that they live in the coroutine's frame across both awaits;
// api is a reference and must outlive the task.
QCoro::Task<Enrolment> enrolOperator(const ApiService &api, QString login, QString key) {
    const OrderedJsonFields form = {
        {QStringLiteral("login"), login},
        {QStringLiteral("password"), key},
        {QStringLiteral("first_name"), QStringLiteral("Bench")},
        {QStringLiteral("last_name"), QStringLiteral("Operator")},
        {QStringLiteral("birth_date"), QStringLiteral("01.01.1990")},
        {QStringLiteral("telegram"), QString()},
    };
    Enrolment enrolment;
    const ApiResult registered = co_await api.registerUser(form);
    if (!registered.success) {
        enrolment.error =
            QStringLiteral("registration refused: ") + jsonScalarText(registered.error);
        co_return enrolment;
    }
    const QUrl uri(registered.data[QStringLiteral("totp_uri")].toString());
    const std::optional<QByteArray> secret =
        totp::base32Decode(QUrlQuery(uri).queryItemValue(QStringLiteral("secret")));
    if (!secret) {
        enrolment.error = QStringLiteral("the service sent no usable one-time-code secret");
        co_return enrolment;
    }
    // Computed only now, right before it is sent, because a time-based code soon expires.
    const QString code = totp::codeAt(*secret, QDateTime::currentSecsSinceEpoch());
    const ApiResult verified = co_await api.verifyRegister(login, code);
    const QString token = verified.data[QStringLiteral("token")].toString();
    // A token that is missing or not text reads as empty and counts as a refusal, even when the
    // call reports success.
    if (!verified.success || token.isEmpty()) {
        enrolment.error = QStringLiteral("enrolment refused: ") + jsonScalarText(verified.error);
        co_return enrolment;
    }
    enrolment.token = token;
    enrolment.secret = *secret;
    co_return enrolment;
}
