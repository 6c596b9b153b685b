#include <QProcess>
#include <QTest>

#include "services/keychain_backend.h"

using namespace std::chrono_literals;

// Against a secret service of the test's own that answers only when told to, as a locked keyring
// answers once the operator unlocks it: a job past its deadline must still be alive when the
// answer comes, must then delete itself, and the answer must change nothing.
class TestKeychainLateAnswer : public QObject {
    Q_OBJECT

    QProcess _service;
    QStringList _said;
    int _jobsDeletingThemselves = 0;

    void tell(const QByteArray &command) { _service.write(command + '\n'); }

    // Whether the call ends with the store's error. (QCoro::waitFor never returns from a task that
    // throws, so the error is caught inside.)
    template <typename Call> static bool refused(Call call) {
        return QCoro::waitFor([](Call pending) -> QCoro::Task<bool> {
            try {
                co_await pending;
            } catch (const SecureStorageError &) {
                co_return true;
            }
            co_return false;
        }(std::move(call)));
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::DeferredDelete && watched->inherits("QKeychain::Job"))
            ++_jobsDeletingThemselves;
        return false;
    }

private slots:
    void initTestCase() {
        QCoreApplication::instance()->installEventFilter(this);
        connect(&_service, &QProcess::readyReadStandardOutput, this, [this] {
            while (_service.canReadLine())
                _said << QString::fromUtf8(_service.readLine()).trimmed();
        });
        _service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _service.start(QStringLiteral(LATE_SECRET_SERVICE), {});
        QVERIFY2(_service.waitForStarted(), qPrintable(_service.errorString()));
        QTRY_VERIFY(_said.contains("ready"));
        // The first call opens the session; the rows then time only their own operation.
        QCOMPARE(QCoro::waitFor(KeychainBackend().read(QStringLiteral("warm-up"))), std::nullopt);
    }

    void cleanupTestCase() {
        _service.closeWriteChannel();
        QVERIFY(_service.waitForFinished());
    }

    void lateAnswerReachesALiveJobAndChangesNothing_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("read") << "read";
        QTest::newRow("write") << "write";
        QTest::newRow("remove") << "remove";
    }
    void lateAnswerReachesALiveJobAndChangesNothing() {
        QFETCH(QString, operation);
        _said.clear();
        tell("hold");
        QTRY_VERIFY(_said.contains("armed"));

        KeychainBackend hasty(200ms);
        const QString key = QStringLiteral("token");
        if (operation == "read")
            QVERIFY(refused(hasty.read(key)));
        else if (operation == "write")
            QVERIFY(refused(hasty.write(key, QStringLiteral("late"))));
        else
            QVERIFY(refused(hasty.remove(key)));
        QTRY_VERIFY(_said.contains("holding"));
        const int deletedBefore = _jobsDeletingThemselves;

        tell("answer");
        QTRY_VERIFY(_said.contains("answered"));
        QTRY_COMPARE(_jobsDeletingThemselves, deletedBefore + 1);
        // The store serves the next call as usual.
        QCOMPARE(QCoro::waitFor(KeychainBackend().read(key)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKeychainLateAnswer)
#include "tst_keychain_late_answer.moc"
