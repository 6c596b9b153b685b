// drovik-devservice: a local stand-in for the Drovik OS service, so that the client can be run
// and tried end to end on one machine.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>
#include <cstdio>

#include "dev_service.h"
#include "devservice_log.h"
#include "http_front.h"
#include "registration_form.h"
#include "user_store.h"

namespace {

constexpr quint16 defaultPort = 47800;

void fail(const QString &message) {
    std::fprintf(stderr, "drovik-devservice: %s\n", qPrintable(message));
}

int setLevel(UserStore &store, const QStringList &arguments) {
    if (arguments.size() != 3) {
        fail(QStringLiteral("usage: drovik-devservice [--db PATH] set-level LOGIN N"));
        return 2;
    }
    const QString login = normalisedLogin(arguments[1]);
    bool numeric = false;
    const int level = arguments[2].toInt(&numeric);
    if (!numeric) {
        fail(QStringLiteral("the level must be a whole number, not \"%1\"").arg(arguments[2]));
        return 2;
    }
    if (!store.setLevel(login, level)) {
        bool failed = false;
        const bool exists = store.findUser(login, &failed).has_value();
        fail(exists || failed ? QStringLiteral("the database refused the change")
                              : QStringLiteral("no user \"%1\"").arg(login));
        return 1;
    }
    std::printf("%s: level %d\n", qPrintable(login), level);
    return 0;
}

int serve(QCoreApplication &app, UserStore &store, const QCommandLineParser &options) {
    bool valid = false;
    const uint port = options.isSet(QStringLiteral("port"))
                          ? options.value(QStringLiteral("port")).toUInt(&valid)
                          : (valid = true, defaultPort);
    if (!valid || port > 65535) {
        fail(QStringLiteral("--port needs a number from 0 to 65535"));
        return 2;
    }
    const QHostAddress address(options.value(QStringLiteral("listen")));
    if (address.isNull()) {
        fail(QStringLiteral("--listen needs an IP address"));
        return 2;
    }
    const QString installer = options.value(QStringLiteral("update-file"));
    if (!installer.isEmpty() && !options.isSet(QStringLiteral("update-version"))) {
        fail(QStringLiteral("--update-file needs --update-version, or no update is offered"));
        return 2;
    }
    if (!installer.isEmpty() && !QFileInfo(installer).isReadable()) {
        fail(QStringLiteral("cannot read the installer %1").arg(installer));
        return 1;
    }

    ServiceSettings settings;
    settings.latestVersion = options.isSet(QStringLiteral("update-version"))
                                 ? options.value(QStringLiteral("update-version"))
                                 : QStringLiteral(DROVIK_CLIENT_VERSION);
    DevService service(store, settings);
    HttpFront front(service,
                    installer.isEmpty() ? QString() : QFileInfo(installer).absoluteFilePath());
    const quint16 bound = front.listen(address, quint16(port));
    if (bound == 0) {
        fail(QStringLiteral("cannot listen on %1 port %2").arg(address.toString()).arg(port));
        return 1;
    }
    if (!address.isLoopback())
        qCWarning(lcDevService).noquote()
            << "listening beyond this machine: other hosts can reach the service over plain http";
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    qCInfo(lcDevService).noquote() << QStringLiteral("listening on http://%1:%2, database %3, "
                                                     "offering client version %4")
                                          .arg(host)
                                          .arg(bound)
                                          .arg(store.path(), settings.latestVersion);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("drovik-devservice"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DROVIK_CLIENT_VERSION));
    qSetMessagePattern(QStringLiteral("%{time hh:mm:ss} %{if-warning}warning: %{endif}"
                                      "%{if-critical}error: %{endif}%{message}"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A local Drovik OS service for trying the client.\n"
                       "  (no command)          serve the API\n"
                       "  set-level LOGIN N     set a user's access level"));
    parser.addHelpOption();
    parser.addVersionOption();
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
    });
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("set-level, or none."),
                                 QStringLiteral("[set-level LOGIN N]"));
    parser.process(app);

    if (parser.isSet(QStringLiteral("verbose")))
        QLoggingCategory::setFilterRules(QStringLiteral("drovik.devservice.debug=true"));

    const QStringList arguments = parser.positionalArguments();
    if (!arguments.isEmpty() && arguments.first() != QLatin1String("set-level")) {
        fail(QStringLiteral("unknown command \"%1\"").arg(arguments.first()));
        return 2;
    }

    UserStore store(parser.isSet(QStringLiteral("db")) ? parser.value(QStringLiteral("db"))
                                                       : UserStore::defaultPath());
    if (const std::optional<QString> error = store.open()) {
        fail(QStringLiteral("cannot open the database %1: %2").arg(store.path(), *error));
        return 1;
    }
    return arguments.isEmpty() ? serve(app, store, parser) : setLevel(store, arguments);
}
