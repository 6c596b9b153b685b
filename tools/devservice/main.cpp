// drovik-devservice: a local stand-in for the Drovik OS service, so that the client can be run
// and tried end to end on one machine.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "cpu_slices.h"
#include "descriptor_limit.h"
#include "dev_service.h"
#include "devservice_log.h"
#include "http_front.h"
#include "registration_form.h"
#include "user_store.h"

namespace {

constexpr quint16 defaultPort = 47800;
// Descriptors kept beyond the connections: the database, the log, the listening socket, and a
// connection refused past the cap while its refusal drains.
constexpr long reservedDescriptors = 64;

// Only reports; the exit status is the caller's choice. main() ends with 2 for bad arguments and
// with 1 when something fails after they were accepted.
void fail(const QString &message) {
    std::fprintf(stderr, "drovik-devservice: %s\n", qPrintable(message));
}

// A set-level command once parsed. The login is already normalised, because the store is asked for
// it exactly as it stands here.
struct LevelChange {
    QString login;
    int level = 0;
};

std::optional<LevelChange> levelChange(const QStringList &arguments) {
    // The command itself is the first argument, so "set-level anna 3" makes three.
    if (arguments.size() != 3) {
        fail(QStringLiteral("usage: drovik-devservice [--db PATH] set-level LOGIN N"));
        return std::nullopt;
    }
    bool numeric = false;
    // toInt() also clears the flag for a number too large for an int, so that is refused along
    // with text.
    const int level = arguments[2].toInt(&numeric);
    if (!numeric) {
        fail(QStringLiteral("the level must be a whole number, not \"%1\"").arg(arguments[2]));
        return std::nullopt;
    }
    return LevelChange{normalisedLogin(arguments[1]), level};
}

int setLevel(UserStore &store, const LevelChange &change) {
    if (!store.setLevel(change.login, change.level)) {
        bool failed = false;
        // A false from the store does not say why, so the user is looked up to choose the message.
        // If the lookup fails too, the database is blamed, since nothing then shows that the user
        // is missing.
        const bool exists = store.findUser(change.login, &failed).has_value();
        fail(exists || failed ? QStringLiteral("the database refused the change")
                              : QStringLiteral("no user \"%1\"").arg(change.login));
        return 1;
    }
    std::printf("%s: level %d\n", qPrintable(change.login), change.level);
    return 0;
}

struct ServeOptions {
    QHostAddress address;
    quint16 port = defaultPort;
    QString latestVersion;
    // Empty, or an absolute path to a file that was readable at start.
    QString installer;
    int digestThreads = 1;
    int tokenDays = 30;
    int registrationMinutes = 15;
    // Empty: the address listened on.
    QUrl publicOrigin;
};

// A whole number of at least 1 from the named option, or nullopt after saying what is wrong.
std::optional<int> positiveOption(const QCommandLineParser &options, const QString &name) {
    bool valid = false;
    const int value = options.value(name).toInt(&valid);
    // Text, an empty value and an overflowing number clear the flag; 0 and negative numbers parse
    // and are caught by the comparison.
    if (!valid || value < 1) {
        fail(QStringLiteral("--%1 needs a whole number of 1 or more").arg(name));
        return std::nullopt;
    }
    return value;
}

// An origin given as scheme, host and optional port, or nullopt after saying what is wrong.
std::optional<QUrl> originOption(const QString &text) {
    // Strict mode makes a malformed URL invalid, where the default mode would try to repair it.
    QUrl origin(text, QUrl::StrictMode);
    const bool webScheme =
        origin.scheme() == QLatin1String("http") || origin.scheme() == QLatin1String("https");
    if (!origin.isValid() || !webScheme || origin.host().isEmpty() ||
        !origin.userInfo().isEmpty() || (!origin.path().isEmpty() && origin.path() != "/") ||
        origin.hasQuery() || origin.hasFragment()) {
        fail(QStringLiteral("--public-url needs an origin such as http://host:port, not \"%1\"")
                 .arg(text));
        return std::nullopt;
    }
    origin.setPath(QString());
    return origin;
}

std::optional<ServeOptions> serveOptions(const QCommandLineParser &options) {
    ServeOptions serve;
    bool valid = false;
    const uint port = options.value(QStringLiteral("port")).toUInt(&valid);
    // Checked while still a uint: 70000 cast to quint16 first would quietly become 4464. A
    // negative number already fails in toUInt().
    if (!valid || port > 65535) {
        fail(QStringLiteral("--port needs a number from 0 to 65535"));
        return std::nullopt;
    }
    serve.port = quint16(port);
    // QHostAddress parses numeric addresses only and looks nothing up, so a name such as
    // "localhost" gives a null address and is refused.
    serve.address = QHostAddress(options.value(QStringLiteral("listen")));
    if (serve.address.isNull()) {
        fail(QStringLiteral("--listen needs an IP address"));
        return std::nullopt;
    }
    // All three are read before any is tested, so one run reports every wrong one among them.
    const std::optional<int> threads = positiveOption(options, QStringLiteral("digest-threads"));
    const std::optional<int> tokenDays = positiveOption(options, QStringLiteral("token-days"));
    const std::optional<int> registrationMinutes =
        positiveOption(options, QStringLiteral("registration-minutes"));
    if (!threads || !tokenDays || !registrationMinutes)
        return std::nullopt;
    serve.digestThreads = *threads;
    serve.tokenDays = *tokenDays;
    serve.registrationMinutes = *registrationMinutes;
    // isSet() rather than a test for an empty value: an origin given as empty is then refused, not
    // mistaken for one left out.
    if (options.isSet(QStringLiteral("public-url"))) {
        const std::optional<QUrl> origin =
            originOption(options.value(QStringLiteral("public-url")));
        if (!origin)
            return std::nullopt;
        serve.publicOrigin = *origin;
    }
    serve.latestVersion = options.isSet(QStringLiteral("update-version"))
                              ? options.value(QStringLiteral("update-version"))
                              : QStringLiteral(DROVIK_CLIENT_VERSION);
    const QString installer = options.value(QStringLiteral("update-file"));
    if (installer.isEmpty())
        return serve;
    // Without the option the version offered is the one this program was built with, so an
    // installer alone would go unannounced.
    if (!options.isSet(QStringLiteral("update-version"))) {
        fail(QStringLiteral("--update-file needs --update-version, or no update is offered"));
        return std::nullopt;
    }
    if (!QFileInfo(installer).isReadable()) {
        fail(QStringLiteral("cannot read the installer %1").arg(installer));
        return std::nullopt;
    }
    // Made absolute because the file is opened again at each download; a relative path would
    // depend on the working directory at that moment.
    serve.installer = QFileInfo(installer).absoluteFilePath();
    return serve;
}

int serve(QCoreApplication &app, UserStore &store, const ServeOptions &options) {
    ServiceSettings settings;
    settings.latestVersion = options.latestVersion;
    settings.digestThreads = options.digestThreads;
    settings.tokenLifetime = std::chrono::days(options.tokenDays);
    settings.registrationLifetime = std::chrono::minutes(options.registrationMinutes);
    // The front holds a reference to the service, so it is declared after it and thereby destroyed
    // before it. The store belongs to main() and outlives both.
    DevService service(store, settings);
    HttpFront front(service, options.installer, options.publicOrigin);
    ConnectionLimits limits;
    // Each connection takes a descriptor, so the cap follows from how many there are: with 1024,
    // 1024 - 64 = 960 connections, or the default cap if that is lower. The clamp leaves at least
    // 1 even when the limit is below the reserve. A result of 0 or less keeps the default.
    if (const long descriptors = raiseDescriptorLimit(); descriptors > 0)
        limits.maxConnections =
            int(std::clamp<long>(descriptors - reservedDescriptors, 1, limits.maxConnections));
    // Done after the total is settled, so that one address is not promised more connections than
    // exist in all.
    limits.maxPerAddress = std::min(limits.maxPerAddress, limits.maxConnections);
    const quint16 bound = front.listen(options.address, options.port, limits);
    if (bound == 0) {
        fail(QStringLiteral("cannot listen on %1 port %2")
                 .arg(options.address.toString())
                 .arg(options.port));
        return 1;
    }
    if (!options.address.isLoopback())
        qCWarning(lcDevService).noquote()
            << "listening beyond this machine: other hosts can reach the service over plain http";
    const QString host = options.address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + options.address.toString() + QLatin1Char(']')
                             : options.address.toString();
    // Logged at info level, so it appears without --verbose. It names the bound port, not the
    // requested one; with --port 0 this is where the user learns which port was picked.
    qCInfo(lcDevService).noquote()
        << QStringLiteral("listening on http://%1:%2, database %3, offering client version %4,"
                          " %5 digest threads, up to %6 connections (%7 per address)")
               .arg(host)
               .arg(bound)
               .arg(store.path(), options.latestVersion)
               .arg(options.digestThreads)
               .arg(limits.maxConnections)
               .arg(limits.maxPerAddress);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[]) {
    cpu_slices::preferShortSlices();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("drovik-devservice"));
    // This is what --version prints, so it has to be set before the arguments are processed.
    QCoreApplication::setApplicationVersion(QStringLiteral(DROVIK_CLIENT_VERSION));
    // Only warnings and critical messages get a word in front, as in "12:30:05 warning: ..."; info
    // and debug lines show the time and the text alone.
    qSetMessagePattern(QStringLiteral("%{time hh:mm:ss} %{if-warning}warning: %{endif}"
                                      "%{if-critical}error: %{endif}%{message}"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A local Drovik OS service for trying the client.\n"
                       "  (no command)          serve the API\n"
                       "  set-level LOGIN N     set a user's access level"));
    parser.addHelpOption();
    parser.addVersionOption();
    // Where an option has a fourth element, value() returns it when the option is left out, so
    // defaults pass the same checks as typed values. The database, update and public-url options
    // have none; their absence is found through isSet() or an empty value.
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port to listen on (0 picks a free one)."),
         QStringLiteral("N"), QString::number(defaultPort)},
        {QStringLiteral("listen"),
         QStringLiteral("Address to listen on; anything but loopback exposes the service."),
         QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("db"),
         QStringLiteral("Database file [default: %1].").arg(UserStore::defaultPath()),
         QStringLiteral("PATH")},
        {QStringLiteral("verbose"), QStringLiteral("Log every request.")},
        {QStringLiteral("update-version"),
         QStringLiteral("Client version to offer as the latest [default: %1].")
             .arg(QStringLiteral(DROVIK_CLIENT_VERSION)),
         QStringLiteral("VERSION")},
        {QStringLiteral("update-file"), QStringLiteral("Installer to serve with that version."),
         QStringLiteral("FILE")},
        {QStringLiteral("public-url"),
         QStringLiteral("Origin the installer's address is given under [default: the address "
                        "listened on]."),
         QStringLiteral("URL")},
        {QStringLiteral("digest-threads"),
         QStringLiteral("Threads that run password digests [default: the core count]."),
         QStringLiteral("N"), QString::number(std::max(1, QThread::idealThreadCount()))},
        {QStringLiteral("token-days"), QStringLiteral("Days a log-in token stays valid."),
         QStringLiteral("N"), QStringLiteral("30")},
        {QStringLiteral("registration-minutes"),
         QStringLiteral("Minutes a registration waits for its one-time code."), QStringLiteral("N"),
         QStringLiteral("15")},
    });
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("set-level, or none."),
                                 QStringLiteral("[set-level LOGIN N]"));
    // Handles --help, --version and unknown options by ending the program here, before any
    // database is opened.
    parser.process(app);

    // The rule overrides the category's info threshold. Its name must match the one the category
    // is defined with, or the request lines stay hidden.
    if (parser.isSet(QStringLiteral("verbose")))
        QLoggingCategory::setFilterRules(QStringLiteral("drovik.devservice.debug=true"));

    const QStringList arguments = parser.positionalArguments();
    if (!arguments.isEmpty() && arguments.first() != QLatin1String("set-level")) {
        fail(QStringLiteral("unknown command \"%1\"").arg(arguments.first()));
        return 2;
    }
    // Every argument is checked before the database is touched.
    std::optional<LevelChange> change;
    // At most one of the two is ever set: this one without a command, the other with set-level.
    // Both empty means that the arguments were refused and the reason already printed.
    std::optional<ServeOptions> serving;
    if (arguments.isEmpty())
        serving = serveOptions(parser);
    else
        change = levelChange(arguments);
    if (!serving && !change)
        return 2;

    UserStore store(parser.isSet(QStringLiteral("db")) ? parser.value(QStringLiteral("db"))
                                                       : UserStore::defaultPath());
    // open() returns a text only on failure. It must succeed before either branch below, as both
    // work on this store.
    if (const std::optional<QString> error = store.open()) {
        fail(QStringLiteral("cannot open the database %1: %2").arg(store.path(), *error));
        return 1;
    }
    return serving ? serve(app, store, *serving) : setLevel(store, *change);
}
