// drovik-bench-operator enrol LOGIN KEY: registers an operator with the running service through
// the client's own calls, confirms the enrolment with the current one-time code, and keeps the
// token it gets in the desktop's secret store, where the client's next start finds it.
// drovik-bench-operator forget: removes a kept token, so that the client starts logged out.

#include <QCoreApplication>
#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>

#include "services/api_service.h"
#include "services/json_text.h"
#include "services/secure_storage.h"
#include "totp.h"

namespace {

int fail(const QString &message) {
    std::fprintf(stderr, "drovik-bench-operator: %s\n", qPrintable(message));
    return 1;
}

QCoro::Task<int> enrol(QString login, QString key) {
    const OrderedJsonFields form = {
        {QStringLiteral("login"), login},
        {QStringLiteral("password"), key},
        {QStringLiteral("first_name"), QStringLiteral("Bench")},
        {QStringLiteral("last_name"), QStringLiteral("Operator")},
        {QStringLiteral("birth_date"), QStringLiteral("01.01.1990")},
        {QStringLiteral("telegram"), QString()},
    };
    const ApiResult registered = co_await ApiService::registerUser(form);
    if (!registered.success)
        co_return fail(QStringLiteral("registration refused: ") + jsonScalarText(registered.error));
    const QUrl enrolment(registered.data[QStringLiteral("totp_uri")].toString());
    const std::optional<QByteArray> secret =
        totp::base32Decode(QUrlQuery(enrolment).queryItemValue(QStringLiteral("secret")));
    if (!secret)
        co_return fail(QStringLiteral("the service sent no usable one-time-code secret"));

    const QString code = totp::codeAt(*secret, QDateTime::currentSecsSinceEpoch());
    const ApiResult verified = co_await ApiService::verifyRegister(login, code);
    const QString token = verified.data[QStringLiteral("token")].toString();
    if (!verified.success || token.isEmpty())
        co_return fail(QStringLiteral("enrolment refused: ") + jsonScalarText(verified.error));
    try {
        co_await SecureStorage::saveToken(token);
    } catch (const SecureStorageError &error) {
        co_return fail(QStringLiteral("cannot store the token: ") +
                       QString::fromUtf8(error.what()));
    }
    co_return 0;
}

QCoro::Task<int> forget() {
    try {
        co_await SecureStorage::deleteToken();
    } catch (const SecureStorageError &error) {
        co_return fail(QStringLiteral("cannot remove the token: ") +
                       QString::fromUtf8(error.what()));
    }
    co_return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("enrol"))
        return QCoro::waitFor(enrol(arguments[2], arguments[3]));
    if (arguments.size() == 2 && arguments[1] == QLatin1String("forget"))
        return QCoro::waitFor(forget());
    return fail(QStringLiteral("usage: drovik-bench-operator enrol LOGIN KEY | forget"));
}
