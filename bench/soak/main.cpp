// drovik-bench-soak: a long session in the real window against the dev service, to show that
// it does not grow. It enrols one operator per log-in, then opens and cancels the log-in dialog,
// switches the console's modules and logs out and in again, as often as asked, and prints the
// process's PSS after the first rounds of each and after all of them:
//   pss_first_kb N
//   pss_after_kb N
// Each figure is the highest of --readings readings, each after a round of every action. A
// machine that reclaims memory it finds idle may drop a running process's library pages from
// memory and map them again at their next use, so a single reading can come out megabytes low;
// a round in between brings back what the soak uses.
// With --db PATH it uses a running service, at the client's own address or --service URL (PATH
// is its database, where the operators get level 5); without, it runs one of its own in this
// process, with cheap digests (the sanitizer build's run).

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/drovik_app.h"
#include "auth/welcome_screen.h"
#include "console/dashboard_screen.h"
#include "core/precise_clock.h"
#include "dev_service.h"
#include "enrolment.h"
#include "http_front.h"
#include "platform/allocator_policy.h"
#include "services/keychain_backend.h"
#include "services/services.h"
#include "soak_driver.h"
#include "user_store.h"

namespace {

struct SoakCounts {
    int dialogs = 200;
    int switches = 2000;
    int cycles = 50;
    int readings = 3;
};

int fail(const QString &message) {
    std::fprintf(stderr, "drovik-bench-soak: %s\n", qPrintable(message));
    return 1;
}

// The process's proportional set size in kB, from the kernel's summary of its mappings.
long pssKb() {
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    // A file of the kernel's has no size: read it whole rather than line by line to its end.
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.simplified().split(' ').value(1).toLong();
    return -1;
}

// Lets deferred deletions and the last animations finish before memory is read.
long settledPssKb() {
    QTest::qWait(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pssKb();
}

// The service on this machine, in this process: a fresh database, cheap digests.
struct OwnService {
    QTemporaryDir folder;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<DevService> service;
    std::unique_ptr<HttpFront> front;
    QString baseUrl;

    bool start() {
        store = std::make_unique<UserStore>(folder.filePath(QStringLiteral("soak.sqlite")));
        if (store->open())
            return false;
        ServiceSettings settings;
        settings.passwordIterations = 1000;
        settings.latestVersion = QStringLiteral(DROVIK_VERSION);
        service = std::make_unique<DevService>(*store, settings);
        front = std::make_unique<HttpFront>(*service, QString());
        const quint16 port = front->listen(QHostAddress::LocalHost, 0);
        baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        return port != 0;
    }
};

QCoro::Task<QList<SoakOperator>> enrolOperators(const ApiService &api, int count,
                                                UserStore &levels) {
    QList<SoakOperator> operators;
    for (int index = 0; index < count; ++index) {
        // The process id keeps the names of two soaks on one database apart.
        SoakOperator who{
            QStringLiteral("soak%1_%2").arg(QCoreApplication::applicationPid()).arg(index),
            QStringLiteral("soak-key-%1").arg(index),
            {}};
        const Enrolment enrolment = co_await enrolOperator(api, who.login, who.key);
        if (!enrolment.error.isEmpty()) {
            fail(enrolment.error);
            co_return {};
        }
        // Level 5 opens every module, the contract and its pulsing banner included.
        if (!levels.setLevel(who.login, 5)) {
            fail(QStringLiteral("cannot set the level of ") + who.login);
            co_return {};
        }
        who.secret = enrolment.secret;
        operators.append(who);
    }
    co_return operators;
}

int soak(const SoakCounts &counts, UserStore &levels, const QString &baseUrl) {
    // The desktop's keychain, reached from this process, a platform that installs nothing, and
    // real time.
    ApiService api(baseUrl);
    SecureStorage storage(std::make_unique<KeychainBackend>());
    PackageManagedPlatform platform;
    PreciseClock clock;
    Services services{api, storage, platform, clock};
    const QList<SoakOperator> operators =
        QCoro::waitFor(enrolOperators(api, counts.cycles + 1, levels));
    if (operators.size() != counts.cycles + 1)
        return 1;

    DrovikApp::applyTheme();
    DrovikApp window(services, new WelcomeScreen);
    window.resize(1280, 720);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return fail(QStringLiteral("the window was not shown"));
    SoakDriver driver(window);
    int nextOperator = 0;
    if (!driver.logIn(operators[nextOperator++]))
        return 1;
    const int menuSize = static_cast<int>(
        qobject_cast<DrovikDashboardScreen *>(window.currentScreen())->menuItems().size());

    // Each reading comes after a round of each action, in the console just logged into, so that
    // every cache and pool that a round fills is filled and the whole path has just run.
    const int rounds = 2 * counts.readings;
    const int dialogsBetween = counts.dialogs - rounds;
    const int switchesBetween = counts.switches - rounds * menuSize;
    const int cyclesBetween = counts.cycles - rounds;
    if (dialogsBetween < 0 || switchesBetween < 0 || cyclesBetween < 1)
        return fail(QStringLiteral("too few dialogs, switches or cycles for %1 readings")
                        .arg(counts.readings));
    const auto highestReading = [&]() -> std::optional<long> {
        long highest = -1;
        for (int reading = 0; reading < counts.readings; ++reading) {
            if (!driver.switchModules(menuSize) || !driver.logOut() ||
                !driver.openAndCancelDialog() || !driver.logIn(operators[nextOperator++]))
                return std::nullopt;
            highest = std::max(highest, settledPssKb());
        }
        return highest;
    };

    const std::optional<long> first = highestReading();
    if (!first)
        return 1;
    std::printf("pss_first_kb %ld\n", *first);
    std::fflush(stdout);

    if (!driver.switchModules(switchesBetween) || !driver.logOut())
        return 1;
    for (int dialog = 0; dialog < dialogsBetween; ++dialog)
        if (!driver.openAndCancelDialog())
            return 1;
    if (!driver.logIn(operators[nextOperator++]))
        return 1;
    for (int cycle = 1; cycle < cyclesBetween; ++cycle)
        if (!driver.logOut() || !driver.logIn(operators[nextOperator++]))
            return 1;

    const std::optional<long> after = highestReading();
    if (!after)
        return 1;
    std::printf("pss_after_kb %ld\n", *after);
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    allocator_policy::returnLargeBlocksWhenFreed(); // as the client does
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const SoakCounts defaults;
    parser.addOptions({
        {QStringLiteral("dialogs"), QStringLiteral("Dialog openings."), QStringLiteral("N"),
         QString::number(defaults.dialogs)},
        {QStringLiteral("switches"), QStringLiteral("Module switches."), QStringLiteral("N"),
         QString::number(defaults.switches)},
        {QStringLiteral("cycles"), QStringLiteral("Log-out and log-in cycles."),
         QStringLiteral("N"), QString::number(defaults.cycles)},
        {QStringLiteral("readings"), QStringLiteral("Readings each figure is the highest of."),
         QStringLiteral("N"), QString::number(defaults.readings)},
        {QStringLiteral("db"),
         QStringLiteral("The database of a running service, at the client's own address."),
         QStringLiteral("PATH")},
        {QStringLiteral("service"), QStringLiteral("That service's address instead."),
         QStringLiteral("URL")},
    });
    parser.process(application);
    SoakCounts counts;
    counts.dialogs = parser.value(QStringLiteral("dialogs")).toInt();
    counts.switches = parser.value(QStringLiteral("switches")).toInt();
    counts.cycles = parser.value(QStringLiteral("cycles")).toInt();
    counts.readings = parser.value(QStringLiteral("readings")).toInt();
    if (counts.readings < 1)
        return fail(QStringLiteral("at least 1 reading"));

    if (parser.isSet(QStringLiteral("service")) && !parser.isSet(QStringLiteral("db")))
        return fail(QStringLiteral("--service needs --db, where the operators get their level"));
    if (parser.isSet(QStringLiteral("db"))) {
        const QString baseUrl = parser.isSet(QStringLiteral("service"))
                                    ? parser.value(QStringLiteral("service"))
                                    : ApiService::builtInBaseUrl();
        UserStore levels(parser.value(QStringLiteral("db")));
        if (const std::optional<QString> error = levels.open())
            return fail(QStringLiteral("cannot open the database: ") + *error);
        return soak(counts, levels, baseUrl);
    }
    OwnService own;
    if (!own.start())
        return fail(QStringLiteral("cannot start a service"));
    return soak(counts, *own.store, own.baseUrl);
}
