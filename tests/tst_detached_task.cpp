#include <QTest>
#include <stdexcept>

#include "core/detached_task.h"
#include "core/manual_clock.h"

using namespace std::chrono_literals;

namespace {

QCoro::Task<> failAfter(Clock &clock, std::chrono::milliseconds wait, bool *reachedTheEnd) {
    if (wait > 0ms)
        co_await clock.pause(wait);
    *reachedTheEnd = true;
    throw std::runtime_error("the store went away");
}

QCoro::Task<> finishAfter(Clock &clock, std::chrono::milliseconds wait, bool *finished) {
    co_await clock.pause(wait);
    *finished = true;
}

} // namespace

class TestDetachedTask : public QObject {
    Q_OBJECT

private slots:
    // An exception that escapes a task nobody waits for is reported, whether it is thrown before
    // the first suspension or after a wait.
    void reportsAnEscapedException_data() {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("after a wait") << 20;
    }
    void reportsAnEscapedException() {
        QFETCH(int, waitMs);
        ManualClock clock;
        bool reachedTheEnd = false;
        // A report that never comes leaves the expected message missing, which fails the test.
        QTest::ignoreMessage(QtCriticalMsg,
                             "drovik: a background task ended with an exception: the store went "
                             "away");
        runDetached(failAfter(clock, std::chrono::milliseconds(waitMs), &reachedTheEnd));
        clock.advance(std::chrono::milliseconds(waitMs));
        QVERIFY(reachedTheEnd);
    }

    void aTaskThatEndsWellRunsToItsEndQuietly() {
        ManualClock clock;
        bool finished = false;
        runDetached(finishAfter(clock, 10ms, &finished));
        QVERIFY(!finished);
        clock.advance(10ms);
        QVERIFY(finished);
    }
};

QTEST_GUILESS_MAIN(TestDetachedTask)
#include "tst_detached_task.moc"
