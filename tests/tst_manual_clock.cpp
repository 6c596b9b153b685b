#include <QTest>
#include <QVariantAnimation>

#include <memory>

#include "core/detached_task.h"
#include "core/manual_clock.h"

using namespace std::chrono_literals;

namespace {

// When each pause ended, on the clock's time, and whose it was.
struct Ending {
    std::chrono::milliseconds at;
    QString who;
    bool operator==(const Ending &) const = default;
};

QCoro::Task<> pausesInTurn(ManualClock &clock, QList<std::chrono::milliseconds> pauses, QString who,
                           QList<Ending> *endings) {
    for (const std::chrono::milliseconds pause : pauses) {
        co_await clock.pause(pause);
        *endings << Ending{clock.now(), who};
    }
}

} // namespace

namespace QTest {
template <> char *toString(const Ending &ending) {
    return qstrdup(
        qPrintable(QStringLiteral("%1 at %2 ms").arg(ending.who).arg(ending.at.count())));
}
} // namespace QTest

class TestManualClock : public QObject {
    Q_OBJECT

private slots:
    // Pauses end at their own moments, earliest first and alike ones in the order they began,
    // however far one move takes the clock; a pause begun as another ends counts from there.
    void pausesEndWhenDue() {
        ManualClock clock;
        QList<Ending> endings;
        runDetached(pausesInTurn(clock, {300ms}, "long", &endings));
        runDetached(pausesInTurn(clock, {100ms, 100ms, 100ms}, "steps", &endings));
        runDetached(pausesInTurn(clock, {100ms}, "short", &endings));
        QCOMPARE(clock.pausesWaiting(), 3);

        clock.advance(99ms);
        QCOMPARE(endings, QList<Ending>());
        clock.advance(1ms);
        QCOMPARE(endings, QList<Ending>({{100ms, "steps"}, {100ms, "short"}}));
        clock.advance(1000ms);
        QCOMPARE(endings, QList<Ending>({{100ms, "steps"},
                                         {100ms, "short"},
                                         {200ms, "steps"},
                                         {300ms, "long"},
                                         {300ms, "steps"}}));
        QCOMPARE(clock.now(), 1100ms);
        QCOMPARE(clock.pausesWaiting(), 0);
    }

    void movesToTheNextPauseOnly() {
        ManualClock clock;
        QList<Ending> endings;
        clock.advance(50ms);
        QVERIFY(!clock.advanceToNextPause());
        QCOMPARE(clock.now(), 50ms);
        runDetached(pausesInTurn(clock, {400ms}, "later", &endings));
        runDetached(pausesInTurn(clock, {250ms, 250ms}, "sooner", &endings));

        QVERIFY(clock.advanceToNextPause());
        QCOMPARE(endings, QList<Ending>({{300ms, "sooner"}}));
        QVERIFY(clock.advanceToNextPause());
        QCOMPARE(endings, QList<Ending>({{300ms, "sooner"}, {450ms, "later"}}));
        QVERIFY(clock.advanceToNextPause());
        QCOMPARE(endings.last(), Ending({550ms, "sooner"}));
        QVERIFY(!clock.advanceToNextPause());
        QCOMPARE(clock.now(), 550ms);
    }

    void aPauseOfNothingEndsAtOnce() {
        ManualClock clock;
        QList<Ending> endings;
        runDetached(pausesInTurn(clock, {0ms, -5ms}, "none", &endings));
        QCOMPARE(endings, QList<Ending>({{0ms, "none"}, {0ms, "none"}}));
        QCOMPARE(clock.pausesWaiting(), 0);
    }

    // A clock that goes leaves no coroutine suspended: each pause ends at its moment, and one
    // begun meanwhile ends at once.
    void aClockThatGoesEndsItsPauses() {
        QList<Ending> endings;
        {
            ManualClock clock;
            runDetached(pausesInTurn(clock, {700ms, 700ms}, "chain", &endings));
            runDetached(pausesInTurn(clock, {200ms}, "single", &endings));
        }
        QCOMPARE(endings, QList<Ending>({{200ms, "single"}, {700ms, "chain"}, {700ms, "chain"}}));
    }

    // Driven by the clock, an animation moves only with it and ends at its length exactly, also
    // one that starts long after the clock began.
    void drivesAnimations() {
        ManualClock clock;
        clock.driveAnimations();
        clock.advance(5000ms);
        for (int round = 0; round < 2; ++round) {
            QVariantAnimation animation;
            animation.setDuration(300);
            animation.setStartValue(0.0);
            animation.setEndValue(1.0);
            animation.start();
            // Real time alone must not move it, and only real time passing can show that.
            QTest::qWait(50);
            QCOMPARE(animation.currentTime(), 0);

            clock.advance(150ms);
            QCOMPARE(animation.currentTime(), 150);
            QCOMPARE(animation.currentValue().toDouble(), 0.5);
            clock.advance(149ms);
            QCOMPARE(animation.state(), QAbstractAnimation::Running);
            clock.advance(1ms);
            QCOMPARE(animation.state(), QAbstractAnimation::Stopped);
            QCOMPARE(animation.currentValue().toDouble(), 1.0);
        }
    }
};

QTEST_GUILESS_MAIN(TestManualClock)
#include "tst_manual_clock.moc"
