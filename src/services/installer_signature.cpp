#include "services/installer_signature.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QProcess>

SignatureTrust SignatureTrust::builtIn() {
    return {QStringLiteral(DROVIK_UPDATE_CA), QStringLiteral(DROVIK_UPDATE_SIGNER_SHA256)};
}

QCoro::Task<bool> verifyAuthenticode(QString file, SignatureTrust trust,
                                     std::chrono::milliseconds limit) {
    QStringList arguments{QStringLiteral("verify"), QStringLiteral("-CAfile"), trust.caBundle};
    if (!trust.signerSha256.isEmpty())
        arguments << QStringLiteral("-require-leaf-hash")
                  << QStringLiteral("sha256:") + trust.signerSha256;
    arguments << QStringLiteral("-in") << file;

    const QDeadlineTimer deadline(limit);
    QProcess checker;
    // The verdict is the exit code alone; the report would only fill a pipe nobody reads.
    checker.setStandardOutputFile(QProcess::nullDevice());
    checker.setStandardErrorFile(QProcess::nullDevice());
    checker.setStandardInputFile(QProcess::nullDevice());
    checker.start(QStringLiteral("osslsigncode"), arguments);
    // Not running any more covers both a finished check and one that never started.
    while (checker.state() != QProcess::NotRunning) {
        const std::chrono::milliseconds remaining(std::max<qint64>(deadline.remainingTime(), 1));
        if (!co_await qCoro(&checker, &QProcess::stateChanged, remaining)) {
            checker.kill();
            co_await qCoro(checker).waitForFinished();
            co_return false;
        }
    }
    // A process that failed to start or crashed reports an error and may still show code 0.
    co_return checker.error() == QProcess::UnknownError &&checker.exitStatus() ==
        QProcess::NormalExit &&checker.exitCode() == 0;
}
