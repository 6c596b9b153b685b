#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <chrono>

#include "core/precise_pause.h"

using namespace std::chrono_literals;

// The boot's pauses are shown to the operator: none may end before its time, which Qt's coarse
// timers allow (a one-second pause measured 962 ms on one).
class TestPrecisePause : public QObject {
    Q_OBJECT

private slots:
    void neverEndsEarly_data() {
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("the boot's pause") << 500;
        QTest::newRow("an update step") << 1000;
        QTest::newRow("a notice") << 2000;
    }
    void neverEndsEarly() {
        QFETCH(int, milliseconds);
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer clock;
            clock.start();
            QCoro::waitFor(pauseFor(std::chrono::milliseconds(milliseconds)));
            const qint64 elapsed = clock.elapsed();
            QVERIFY2(elapsed >= milliseconds, qPrintable(QString::number(elapsed)));
        }
    }
};

QTEST_GUILESS_MAIN(TestPrecisePause)
#include "tst_precise_pause.moc"
