/*
 * Drives the signing of the contract without a window: a hold fills up, crosses a threshold, sends
 * a request and is accepted, retried or run back. Time is not waited for; the tests set the hold's
 * animation to a chosen moment and let the event loop deliver only the network answers. What
 * happened is read from the flow's state, from the requests the fake service recorded and from the
 * diagnostic lines caught by a sink. The sink is installed before each row and removed after it.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QVariantAnimation>

#include "core/contract_signing.h"
#include "core/hold_controller.h"
#include "json_literal.h"
#include "services/diagnostic_output.h"
#include "test_services.h"

// Lets a scripted reply be a column of test data, which is stored as a QVariant.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Printed once for every attempt, so counting the lines equal to this text counts the attempts.
const QString attemptLine = QStringLiteral("[DEBUG_DROVIK] ЗАПУСК ОТПРАВКИ КОНТРАКТА...");
const QString answerLine = QStringLiteral("[DEBUG_DROVIK] ОТВЕТ ОТ СЕРВЕРА: ");

// One attempt prints three lines: the start, the user name and the answer. A list compared with
// this result must hold exactly one attempt, in that order.
QStringList attemptLines(const QString &answer) {
    return {attemptLine, QStringLiteral("[DEBUG_DROVIK] TARGET USERNAME: \"neo\""),
            answerLine + answer};
}

// An address on this machine where nothing listens: connections to it are refused at once.
QString closedLoopbackPort() {
    // Listening without a given port makes the system pick a free one. Its number is copied into
    // the text before the probe is destroyed on return and stops listening.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

QVariantAnimation *holdRun(const ContractSigning &signing) {
    return signing.holdController()->animation();
}

// Puts the hold's run at a point of its course.
void runTo(const ContractSigning &signing, int ms) {
    // Setting the time updates the value inside the call, so progress and any request it triggers
    // can be checked on the next line.
    holdRun(signing)->setCurrentTime(ms);
}

} // namespace

class TestContractSigning : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> service;
    // Declared after the fake service it refers to, so it is destroyed first.
    std::unique_ptr<TestServices> services;
    QStringList lines;

    qsizetype acceptRequests() const { return service->requestsTo("/legal/accept").size(); }

private slots:
    void init() {
        service = std::make_unique<FakeService>();
        services = std::make_unique<TestServices>(*service);
        lines.clear();
        // The sink captures this object, which is why cleanup replaces it with an empty one.
        setDiagnosticSink([this](const QString &line) { lines << line; });
    }
    void cleanup() { setDiagnosticSink({}); }

    void signingStartsAtTheThreshold_data() {
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("signs");
        // A full hold lasts 2000 ms, so 1959 / 2000 = 0.9795 stays just under the threshold and
        // 1960 / 2000 = 0.98 meets it exactly.
        QTest::newRow("97.95%") << 1959 << 0.9795 << false;
        QTest::newRow("98%") << 1960 << 0.98 << true;
        QTest::newRow("held to the end") << 2000 << 1.0 << true;
    }
    void signingStartsAtTheThreshold() {
        QFETCH(int, heldMs);
        QFETCH(double, progress);
        QFETCH(bool, signs);
        service->script("/legal/accept", ScriptedReply::json(200, "{}"));
        ContractSigning signing(*services, QStringLiteral("neo"), QStringLiteral("tok-neo"), false);
        signing.startHold();
        runTo(signing, heldMs);
        QCOMPARE(signing.holdProgress(), progress);
        // The request starts on the frame that reaches the threshold, not on a later one.
        QCOMPARE(signing.isSigning(), signs);
        // The flag converts to 0 or 1, the number of attempts expected by now.
        QCOMPARE(lines.count(attemptLine), qsizetype(signs));
        if (signs) {
            // Waits for the answer while the flow still exists; it is a local object and goes away
            // when the function ends.
            QTRY_VERIFY(signing.isAccepted());
            QCOMPARE(acceptRequests(), 1);
        }
    }

    void acceptance() {
        service->script("/legal/accept", ScriptedReply::json(200, jsonLiteral("{'ok':true}"), 50));
        ContractSigning signing(*services, QStringLiteral("neo"), QStringLiteral("tok-neo"), false);
        QSignalSpy changes(&signing, &ContractSigning::stateChanged);
        signing.startHold();
        runTo(signing, 1960);
        QVERIFY(signing.isSigning());
        // The operator's hold counts for nothing while the request runs.
        signing.endHold();
        // A release normally turns the run towards 0. The target still being 1 shows that this one
        // was ignored.
        QCOMPARE(holdRun(signing)->endValue().toDouble(), 1.0);
        signing.startHold();
        // Drops the changes announced so far, so that the check below can only be met by one that
        // comes with the answer.
        changes.clear();

        QTRY_VERIFY(signing.isAccepted());
        QVERIFY(!changes.isEmpty());
        QVERIFY(!signing.isSigning());
        // The hold was left at 0.98, and acceptance is expected to put the fill at its end.
        QCOMPARE(signing.holdProgress(), 1.0);
        QVERIFY(!signing.holdController()->isRunning());
        // Comparing the whole list also rules out a second attempt, which would add three more
        // lines.
        QCOMPARE(lines, attemptLines("{success: true, data: {ok: true}}"));
        QCOMPARE(acceptRequests(), 1);
        QCOMPARE(service->requestsTo("/legal/accept").first().body,
                 jsonLiteral("{'username':'neo'}"));
        // The session's token proves who signs.
        QCOMPARE(service->requestsTo("/legal/accept").first().header("Authorization"),
                 QByteArray("Bearer tok-neo"));

        // Accepted for good: a new hold neither moves the fill nor asks again.
        signing.startHold();
        signing.endHold();
        QVERIFY(!signing.holdController()->isRunning());
        QCOMPARE(signing.holdProgress(), 1.0);
        QCOMPARE(lines.count(attemptLine), 1);
    }

    void acceptedProfileIgnoresHolds() {
        ContractSigning signing(*services, QStringLiteral("neo"), QStringLiteral("tok-neo"), true);
        QVERIFY(signing.isAccepted());
        signing.startHold();
        QVERIFY(!signing.holdController()->isRunning());
        // A profile that was accepted from the start keeps an empty fill, unlike a flow accepted
        // during its life, which stays at 1.
        QCOMPARE(signing.holdProgress(), 0.0);
        QVERIFY(lines.isEmpty());
    }

    void releasedEarlyRunsBackWithoutAsking() {
        ContractSigning signing(*services, QStringLiteral("neo"), QStringLiteral("tok-neo"), false);
        signing.startHold();
        // 1940 / 2000 = 0.97, just short of the threshold.
        runTo(signing, 1940);
        signing.endHold();
        // The way back starts from the fill reached at release, not from the full mark, so the
        // fill doesn't jump.
        QCOMPARE(holdRun(signing)->startValue().toDouble(), 0.97);
        QCOMPARE(holdRun(signing)->endValue().toDouble(), 0.0);
        // The length is asked of the animation, because the run back need not last as long as the
        // run forward.
        runTo(signing, holdRun(signing)->duration());
        QCOMPARE(signing.holdProgress(), 0.0);
        QVERIFY(!signing.isSigning());
        QVERIFY(lines.isEmpty());
        QCOMPARE(acceptRequests(), 0);
    }

    // One hold makes two attempts and no third, even when the second fails while the fill still
    // stands above the threshold; the next hold makes two of its own.
    void failedAttemptIsTriedOnceMore_data() {
        QTest::addColumn<QString>("baseUrl"); // empty: the fake service
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<QString>("answerStart");
        const QString refusal = QStringLiteral("{success: false, error: DENIED}");
        QTest::newRow("refused") << QString() << 1960 << refusal;
        QTest::newRow("refused, held to the end") << QString() << 2000 << refusal;
        const QString networkFailure = QStringLiteral("{success: false, error: СЕТЕВОЙ СБОЙ: ");
        QTest::newRow("connection refused") << closedLoopbackPort() << 2000 << networkFailure;
        QTest::newRow("address refused before sending")
            << QStringLiteral("http://192.0.2.1") << 2000 << networkFailure;
    }
    void failedAttemptIsTriedOnceMore() {
        QFETCH(QString, baseUrl);
        QFETCH(int, heldMs);
        QFETCH(QString, answerStart);
        // Scripted once, yet it has to answer all four attempts of the two holds.
        service->script("/legal/accept",
                        ScriptedReply::json(403, jsonLiteral("{'error':'DENIED'}")));
        // Swapped before the flow is built, since the flow is handed the services object itself.
        if (!baseUrl.isEmpty())
            services = std::make_unique<TestServices>(baseUrl);
        ContractSigning signing(*services, QStringLiteral("neo"), QStringLiteral("tok-neo"), false);
        // At each change the flow announced: whether it was signing, and the attempts by then.
        QList<QPair<bool, qsizetype>> changes;
        connect(&signing, &ContractSigning::stateChanged, this,
                [&] { changes << qMakePair(signing.isSigning(), lines.count(attemptLine)); });

        for (int hold = 1; hold <= 2; ++hold) {
            signing.startHold();
            // After this, 1 attempt is expected in the first hold and 3 in the second; once the
            // retries are over, the counts are 2 and 4.
            runTo(signing, heldMs);
            // Even a failure that comes back inside the call retries only from the event loop.
            QCOMPARE(lines.count(attemptLine), qsizetype(2 * hold - 1));
            // Forgets the change that began the signing; what remains is what the failures
            // announced.
            changes.clear();
            QTRY_VERIFY(!signing.isSigning());
            // Between the two attempts the signing never stopped.
            for (const auto &[isSigning, attempts] : std::as_const(changes))
                QVERIFY(isSigning || attempts == 2 * hold);
            QCOMPARE(holdRun(signing)->endValue().toDouble(), 0.0);
            QVERIFY(signing.holdController()->isRunning());
            // Empties the fill before the next round, so the second hold starts from 0 again.
            runTo(signing, holdRun(signing)->duration());
            QCOMPARE(signing.holdProgress(), 0.0);
            QCOMPARE(lines.count(attemptLine), qsizetype(2 * hold));
            QVERIFY(!signing.isAccepted());
        }
        // The third of each three lines is the answer, so with four attempts indices 2, 5, 8 and
        // 11 are read. Only the beginning is compared, as a network failure goes on with further
        // text after it.
        for (qsizetype answer = 2; answer < lines.size(); answer += 3)
            QVERIFY2(lines[answer].startsWith(answerLine + answerStart), qPrintable(lines[answer]));
        if (baseUrl.isEmpty())
            QCOMPARE(acceptRequests(), 4);
    }

    void holdIgnoredWhileTheViewIsNotShown() {
        // The last argument tells the flow whether its view is shown; here the reply is always no.
        ContractSigning signing(*services, QStringLiteral("neo"), QStringLiteral("tok-neo"), false,
                                [] { return false; });
        QSignalSpy changes(&signing, &ContractSigning::stateChanged);
        signing.startHold();
        // Even moving the animation's time by hand to the end must give neither progress nor a
        // request.
        runTo(signing, 2000);
        QCOMPARE(signing.holdProgress(), 0.0);
        QVERIFY(!signing.isSigning());
        QVERIFY(changes.isEmpty());
        QVERIFY(lines.isEmpty());
    }

    // The request runs to its end and prints its lines, but an answer that finds the flow gone,
    // or its view no longer shown, changes nothing and starts no retry.
    void lateAnswerChangesNothing_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("flowDeleted"); // otherwise the view stops being shown
        const ScriptedReply accepted = ScriptedReply::json(200, "{}", 100);
        const ScriptedReply refused = ScriptedReply::json(403, jsonLiteral("{'error':'NO'}"), 100);
        QTest::newRow("accepted, flow gone")
            << accepted << QStringLiteral("{success: true, data: {}}") << true;
        QTest::newRow("refused, flow gone")
            << refused << QStringLiteral("{success: false, error: NO}") << true;
        QTest::newRow("accepted, view gone")
            << accepted << QStringLiteral("{success: true, data: {}}") << false;
        QTest::newRow("refused, view gone")
            << refused << QStringLiteral("{success: false, error: NO}") << false;
    }
    void lateAnswerChangesNothing() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, answer);
        QFETCH(bool, flowDeleted);
        service->script("/legal/accept", reply);
        bool viewShown = true;
        // The callback holds a reference to the local flag, so changing the flag later changes
        // what the flow is told.
        QPointer<ContractSigning> signing(new ContractSigning(*services, QStringLiteral("neo"),
                                                              QStringLiteral("tok-neo"), false,
                                                              [&viewShown] { return viewShown; }));
        signing->startHold();
        runTo(*signing, 1960);
        QVERIFY(signing->isSigning());
        // Created after the request has begun, so the spy sees only what the late answer causes.
        QSignalSpy changes(signing.data(), &ContractSigning::stateChanged);
        if (flowDeleted)
            delete signing;
        else
            viewShown = false;

        // The printed lines are the one sign of the answer that both cases share, as the flow
        // itself may be gone.
        QTRY_COMPARE(lines.size(), 3);
        QCoreApplication::processEvents(); // where a retry would start
        QCOMPARE(lines, attemptLines(answer));
        QCOMPARE(acceptRequests(), 1);
        if (!flowDeleted) {
            QVERIFY(changes.isEmpty());
            QVERIFY(!signing->isAccepted());
            // The answer is dropped completely, so the flow is still as it was when the request
            // began, even though nothing is running.
            QVERIFY(signing->isSigning());
            // The guarded pointer owns nothing, so the flow is deleted by hand here.
            delete signing;
        }
    }
};

// A core application is enough: there are no widgets, only an event loop for the network and the
// animation.
QTEST_GUILESS_MAIN(TestContractSigning)
#include "tst_contract_signing.moc"
