// The Linux platform layer's guards: the one-client lock only in a folder of the user's alone,
// the keyring job's program from /proc/self/exe alone, and no core dump of the client's memory.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/instance_lock.h"
#include "platform/linux/keyring_process_backend.h"
#include "platform/private_folder.h"
#include "platform/process_protection.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "services/keychain_backend.h"

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const std::optional<QByteArray> &value)
        : _name(name)
        , _was(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(value);
    }
    ~ScopedEnvironment() { set(_was); }

private:
    void set(const std::optional<QByteArray> &value) {
        if (value)
            qputenv(_name, *value);
        else
            qunsetenv(_name);
    }
    const char *_name;
    std::optional<QByteArray> _was;
};

enum class Crash { dumpedCore, noCore, endedBeforeTheSignal };

// Whether the child has come as far as the test needs before it is signalled.
using ChildReady = std::function<bool(pid_t child)>;

// Starts `argv` in a child with core dumps allowed, a working folder of its own and a standard
// input that stays open, sends it `signal` once it is ready, and gives the status the kernel
// reports, or nothing when no child could be started or it never became ready.
std::optional<int> statusAfterSignal(const QByteArrayList &argv, const QString &folder,
                                     const ChildReady &ready, int signal) {
    int input[2];
    if (::pipe(input) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(input[0], STDIN_FILENO);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        const struct rlimit unlimited { RLIM_INFINITY, RLIM_INFINITY };
        ::setrlimit(RLIMIT_CORE, &unlimited);
        if (::chdir(QFile::encodeName(folder).constData()) != 0)
            ::_exit(127);
        std::vector<char *> args;
        for (const QByteArray &arg : argv)
            args.push_back(const_cast<char *>(arg.constData()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(input[0]);
    const bool readyInTime = QTest::qWaitFor([&] { return ready(child); }, 10000);
    ::kill(child, readyInTime ? signal : SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(input[1]);
    return readyInTime ? std::optional(status) : std::nullopt;
}

// The child runs the program, past the fork that started it.
ChildReady runs(const QString &program) {
    return [executable = QFileInfo(program).canonicalFilePath()](pid_t child) {
        return QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).canonicalFilePath() ==
               executable;
    };
}

// Kills `argv` with SIGSEGV once it is ready, and tells what the kernel reports.
Crash crashOf(const QByteArrayList &argv, const QString &folder, const ChildReady &ready) {
    const std::optional<int> status = statusAfterSignal(argv, folder, ready, SIGSEGV);
    if (!status || !WIFSIGNALED(*status) || WTERMSIG(*status) != SIGSEGV)
        return Crash::endedBeforeTheSignal;
    return WCOREDUMP(*status) ? Crash::dumpedCore : Crash::noCore;
}

QStringList downloadFoldersIn(const QString &parent) {
    return QDir(parent).entryList({QStringLiteral("drovik-*")},
                                  QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestLinuxPlatform : public QObject {
    Q_OBJECT

private slots:
    // The lock and its socket live only in a folder that this user owns and no one else
    // may write in; never in a shared one, a link, or another user's.
    void lockFolderIsTheUsersAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own, 0700") << "own" << true;
        QTest::newRow("unset") << "unset" << false;
        QTest::newRow("the shared temporary folder") << "tmp" << false;
        QTest::newRow("own, but writable by all") << "world-writable" << false;
        QTest::newRow("own, but writable by the group") << "group-writable" << false;
        QTest::newRow("a link to an own folder") << "link" << false;
        QTest::newRow("another user's") << "foreign" << false;
        QTest::newRow("relative") << "relative" << false;
    }
    void lockFolderIsTheUsersAlone() {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        QTemporaryDir base;
        const QString own = base.filePath(QStringLiteral("own"));
        QVERIFY(QDir().mkdir(own));
        QVERIFY(::chmod(QFile::encodeName(own).constData(), 0700) == 0);
        std::optional<QByteArray> runtime = QFile::encodeName(own);
        if (kind == u"unset")
            runtime.reset();
        else if (kind == u"tmp")
            runtime = "/tmp";
        else if (kind == u"world-writable" || kind == u"group-writable")
            QVERIFY(::chmod(runtime->constData(), kind == u"world-writable" ? 0777 : 0770) == 0);
        else if (kind == u"link") {
            runtime = QFile::encodeName(base.filePath(QStringLiteral("link")));
            QVERIFY(QFile::link(own, base.filePath(QStringLiteral("link"))));
        } else if (kind == u"foreign") {
            if (::geteuid() != 0)
                QSKIP("making a folder of another user's needs root");
            QVERIFY(::chown(runtime->constData(), 65534, 65534) == 0);
        } else if (kind == u"relative")
            runtime = "own";
        const ScopedEnvironment environment("XDG_RUNTIME_DIR", runtime);
        const std::optional<QString> folder = InstanceLock::userFolder();
        if (accepted)
            QCOMPARE(folder, std::optional<QString>(own));
        else
            QVERIFY2(!folder || (*folder != QFile::decodeName(runtime.value_or("")) &&
                                 !folder->startsWith(QStringLiteral("/tmp"))),
                     qPrintable(folder.value_or(QString())));

        // Without a folder of the user's own, the client runs, unguarded.
        SingleInstance instance(QStringLiteral("drovik"));
        QCOMPARE(instance.isGuarded(), folder.has_value());
        QVERIFY(instance.isFirst());
    }

    // A lock file planted as a link is never followed, so its target is neither made nor held.
    void plantedLinkIsNotFollowed() {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("elsewhere"));
        const QString lock = folder.filePath(QStringLiteral("drovik.lock"));
        QVERIFY(QFile::link(target, lock));
        QVERIFY(!InstanceLock(lock).held());
        QVERIFY(!QFileInfo::exists(target));
    }

    void oneHolderAtATime() {
        QTemporaryDir folder;
        SingleInstance first(QStringLiteral("drovik"), folder.path());
        QVERIFY(first.isGuarded());
        QVERIFY(first.isFirst());
        SingleInstance later(QStringLiteral("drovik"), folder.path());
        QVERIFY(!later.isFirst());
    }

    // The keyring job runs the binary behind /proc/self/exe, never one found through
    // argv[0] or PATH; without it, the store is the in-process one.
    void keyringJobProgramIsTheKernelsOwnExecutable() {
        QCOMPARE(ownExecutable(), std::optional<QString>(QStringLiteral("/proc/self/exe")));
        QVERIFY(dynamic_cast<KeyringProcessBackend *>(keyringStore(ownExecutable()).get()));

        QTemporaryDir folder;
        const QString unreadable = folder.filePath(QStringLiteral("no-exe"));
        QCOMPARE(ownExecutable(unreadable), std::nullopt);
        // A planted program on PATH and in argv[0] changes nothing.
        const QString planted = folder.filePath(QStringLiteral("drovik"));
        QFile plant(planted);
        QVERIFY(plant.open(QIODevice::WriteOnly));
        plant.write("#!/bin/sh\ncat > \"$0.received\"\n");
        plant.close();
        plant.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const ScopedEnvironment path("PATH", QFile::encodeName(folder.path()));
        QCOMPARE(ownExecutable(unreadable), std::nullopt);
        const std::unique_ptr<SecureStoreBackend> store = keyringStore(ownExecutable(unreadable));
        QVERIFY(dynamic_cast<KeychainBackend *>(store.get()));
    }

    // The client's process and its keyring job leave no core, and a process without
    // the protection does (so that the check can fail).
    void memoryStaysOutOfCoreDumps() {
        QTemporaryDir folder;
        QCOMPARE(crashOf({"/bin/sleep", "5"}, folder.path(), runs("/bin/sleep")),
                 Crash::dumpedCore);
        QDir(folder.path()).removeRecursively();
        QVERIFY(QDir().mkpath(folder.path()));

        QTemporaryDir runtime;
        QByteArray environmentRuntime = QFile::encodeName(runtime.path());
        const ScopedEnvironment xdg("XDG_RUNTIME_DIR", environmentRuntime);
        const ScopedEnvironment platform("QT_QPA_PLATFORM", QByteArray("offscreen"));
        // A session bus that takes the connection and never answers: the keyring job waits on it.
        QLocalServer silentBus;
        QVERIFY(silentBus.listen(runtime.filePath(QStringLiteral("bus"))));
        const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS",
                                    "unix:path=" + QFile::encodeName(silentBus.fullServerName()));
        // A sanitizer build's runtime takes SIGSEGV itself and turns cores off on its own; left to
        // the kernel, the client's protection is what is checked.
        const ScopedEnvironment sanitizer("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") +
                                                              ":handle_segv=0:disable_coredump=0");
        // The client is caught once it holds its lock in the runtime folder, the job once it has
        // reached the bus.
        const ChildReady clientLocked = [&runtime](pid_t) {
            return QDir(runtime.path())
                       .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                       .size() > 1;
        };
        QCOMPARE(crashOf({DROVIK_CLIENT}, folder.path(), clientLocked), Crash::noCore);
        const ChildReady jobOnTheBus = [&silentBus](pid_t) {
            return silentBus.hasPendingConnections();
        };
        QCOMPARE(
            crashOf({DROVIK_CLIENT, "--keyring-job", "write", "k"}, folder.path(), jobOnTheBus),
            Crash::noCore);
        QVERIFY2(QDir(folder.path()).isEmpty(QDir::Files | QDir::Hidden),
                 qPrintable(QDir(folder.path()).entryList(QDir::Files).join(u' ')));

        QVERIFY(process_protection::leavesCrashDumps());
        process_protection::keepMemoryPrivate();
        QVERIFY(!process_protection::leavesCrashDumps());
    }

    // SIGTERM, which the session sends at log-out, and SIGINT reach the event loop as a
    // request, and the process lives on to end normally.
    void endingSignalIsARequest_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void endingSignalIsARequest() {
        QFETCH(int, signal);
        TerminationSignals termination;
        QSignalSpy requested(&termination, &TerminationSignals::requested);
        QCOMPARE(::raise(signal), 0);
        QTRY_COMPARE(requested.count(), 1);
    }

    // The client ends with exit code 0 on either signal, and its start, holding the lock, has
    // removed the folders that nine killed runs left.
    void clientEndsCleanlyOnSignal_data() { endingSignalIsARequest_data(); }
    void clientEndsCleanlyOnSignal() {
        QFETCH(int, signal);
        QTemporaryDir temporary;
        for (int run = 0; run < 9; ++run)
            QVERIFY(!makeOwnerOnlyFolder(temporary.path(), QStringLiteral("drovik-")).isEmpty());
        QTemporaryDir runtime;
        const ScopedEnvironment tmp("TMPDIR", QFile::encodeName(temporary.path()));
        const ScopedEnvironment xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const ScopedEnvironment platform("QT_QPA_PLATFORM", QByteArray("offscreen"));
        const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS",
                                    "unix:path=" + QFile::encodeName(runtime.filePath("none")));
        // Signalled once its start has swept the folders (its handler is in place by then) and its
        // boot has left its first pause, which shows nowhere outside: a client that ends inside
        // a pause leaves it suspended, which LeakSanitizer reports.
        QElapsedTimer sinceStart;
        sinceStart.start();
        const ChildReady swept = [&temporary, &sinceStart](pid_t) {
            return downloadFoldersIn(temporary.path()).isEmpty() && sinceStart.elapsed() >= 1500;
        };
        const std::optional<int> status =
            statusAfterSignal({DROVIK_CLIENT}, temporary.path(), swept, signal);
        QVERIFY(status);
        QVERIFY2(WIFEXITED(*status), qPrintable(QString::number(WTERMSIG(*status))));
        QCOMPARE(WEXITSTATUS(*status), 0);
        QCOMPARE(downloadFoldersIn(temporary.path()), QStringList());
    }

    // Only this user's own folders of the client's making go: never a link (nor what it or a link
    // inside leads to), another user's, one open to others, another program's or a file.
    void staleFolderSweep_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("left by a killed run") << "own" << true;
        QTest::newRow("a link to an own folder") << "link" << false;
        QTest::newRow("another user's") << "foreign" << false;
        QTest::newRow("open to others") << "open" << false;
        QTest::newRow("another program's name") << "other name" << false;
        QTest::newRow("a file") << "file" << false;
    }
    void staleFolderSweep() {
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir parent;
        QTemporaryDir outside;
        const QString kept = outside.filePath(QStringLiteral("kept"));
        QVERIFY(QFile(kept).open(QIODevice::WriteOnly));
        QString entry = makeOwnerOnlyFolder(parent.path(), QStringLiteral("drovik-"));
        QVERIFY(!entry.isEmpty());
        QVERIFY(QFile::link(kept, entry + QStringLiteral("/link")));
        QVERIFY(QFile(entry + QStringLiteral("/drovik_setup.exe.part")).open(QIODevice::WriteOnly));
        if (kind == u"link") {
            const QString aside = outside.filePath(QStringLiteral("aside"));
            QVERIFY(QDir().rename(entry, aside));
            QVERIFY(QFile::link(aside, entry));
        } else if (kind == u"foreign") {
            if (::geteuid() != 0)
                QSKIP("making a folder of another user's needs root");
            QVERIFY(::chown(QFile::encodeName(entry).constData(), 65534, 65534) == 0);
        } else if (kind == u"open") {
            QVERIFY(::chmod(QFile::encodeName(entry).constData(), 0755) == 0);
        } else if (kind == u"other name") {
            const QString renamed = parent.filePath(QStringLiteral("drovik-wine.Ab12Cd"));
            QVERIFY(QDir().rename(entry, renamed));
            entry = renamed;
        } else if (kind == u"file") {
            QVERIFY(QDir(entry).removeRecursively());
            QVERIFY(QFile(entry).open(QIODevice::WriteOnly));
        }
        QCOMPARE(PrivateFolder::removeStale(parent.path()), removed ? 1 : 0);
        QCOMPARE(downloadFoldersIn(parent.path()).isEmpty(), removed);
        QVERIFY(QFileInfo::exists(kept));
        if (kind == u"link")
            QVERIFY(QFileInfo::exists(outside.filePath(QStringLiteral("aside/link"))));
    }
};

QTEST_GUILESS_MAIN(TestLinuxPlatform)
#include "tst_linux_platform.moc"
