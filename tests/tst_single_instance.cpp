#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

#include "platform/single_instance.h"

// A later start hands its desktop's launch token to the first, which needs it to come to the
// front; whatever the knock carries, the first still comes to the front.
class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void aLaterStartHandsOnItsToken_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("no token") << QByteArray() << QByteArray();
        QTest::newRow("X11 startup id") << QByteArray("openbox-4242-host-drovik-0_TIME123456")
                                        << QByteArray("openbox-4242-host-drovik-0_TIME123456");
        QTest::newRow("Wayland token") << QByteArray("3f2a9c1e-77b0-4d6e-9a51-0c8e2f4b1d27")
                                       << QByteArray("3f2a9c1e-77b0-4d6e-9a51-0c8e2f4b1d27");
        const QByteArray longest(SingleInstance::maxTokenBytes, 'k');
        QTest::newRow("longest") << longest << longest;
        QTest::newRow("one byte too long") << longest + 'k' << QByteArray();
        QTest::newRow("with a space") << QByteArray("id with space") << QByteArray();
        QTest::newRow("with a second line") << QByteArray("first\nsecond") << QByteArray();
        QTest::newRow("with a control byte") << QByteArray("bell\a") << QByteArray();
        QTest::newRow("not ASCII") << QByteArray("токен") << QByteArray();
    }
    void aLaterStartHandsOnItsToken() {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, received);
        QTemporaryDir folder;
        SingleInstance first(QStringLiteral("drovik"), folder.path());
        QVERIFY(first.isFirst());
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        // The later start blocks as it does in its own process, while the first's loop runs.
        std::atomic<int> answered = -1;
        const std::unique_ptr<QThread> laterStart(QThread::create([&] {
            SingleInstance later(QStringLiteral("drovik"), folder.path());
            answered = !later.isFirst() && later.activateFirst(sent);
        }));
        laterStart->start();
        QTRY_COMPARE(answered.load(), 1);
        laterStart->wait();
        QTRY_COMPARE(raised.count(), 1);
        QCOMPARE(raised.constFirst().constFirst().toByteArray(), received);
    }

    // A knock that never finishes its line (a hung start) raises the window all the same.
    void aKnockThatNeverEndsStillRaises() {
        QTemporaryDir folder;
        SingleInstance first(QStringLiteral("drovik"), folder.path());
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        QLocalSocket knock;
        knock.connectToServer(folder.filePath(QStringLiteral("drovik.socket")));
        QVERIFY(knock.waitForConnected(1000));
        knock.write("half-a-token");
        QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 5000);
        QCOMPARE(raised.constFirst().constFirst().toByteArray(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
