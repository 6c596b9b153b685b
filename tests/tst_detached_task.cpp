#include <QCoroTimer>
#include <QTest>
#include <stdexcept>

#include "core/detached_task.h"

using namespace std::chrono_literals;

namespace {

QCoro::Task<> failAfter(std::chrono::milliseconds wait, bool *reachedTheEnd) {
    if (wait > 0ms)
        co_await QCoro::sleepFor(wait);
    *reachedTheEnd = true;
    throw std::runtime_error("the store went away");
}

QCoro::Task<> finishAfter(std::chrono::milliseconds wait, bool *finished) {
    co_await QCoro::sleepFor(wait);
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
        bool reachedTheEnd = false;
        QTest::ignoreMessage(QtCriticalMsg,
                             "drovik: a background task ended with an exception: the store went "
                             "away");
        runDetached(failAfter(std::chrono::milliseconds(waitMs), &reachedTheEnd));
        QTRY_VERIFY(reachedTheEnd);
        // A report that never comes leaves the expected message missing, which fails the test.
        QTest::qWait(10);
    }

    void aTaskThatEndsWellRunsToItsEndQuietly() {
        bool finished = false;
        runDetached(finishAfter(10ms, &finished));
        QVERIFY(!finished);
        QTRY_VERIFY(finished);
    }
};

QTEST_GUILESS_MAIN(TestDetachedTask)
#include "tst_detached_task.moc"
