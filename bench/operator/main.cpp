// drovik-bench-operator enrol LOGIN KEY: registers an operator with the running service through
// the client's own calls, confirms the enrolment with the current one-time code, and keeps the
// token it gets in the desktop's secret store, where the client's next start finds it.
// drovik-bench-operator forget: removes a kept token, so that the client starts logged out.

#include <QCoreApplication>
#include <cstdio>

#include "enrolment.h"
#include "services/secure_storage.h"

namespace {

int fail(const QString &message) {
    std::fprintf(stderr, "drovik-bench-operator: %s\n", qPrintable(message));
    return 1;
}

QCoro::Task<int> enrol(QString login, QString key) {
    const Enrolment enrolment = co_await enrolOperator(login, key);
    if (!enrolment.error.isEmpty())
        co_return fail(enrolment.error);
    try {
        co_await SecureStorage::saveToken(enrolment.token);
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
