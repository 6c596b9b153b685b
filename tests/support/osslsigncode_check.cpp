#include "osslsigncode_check.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

QString builtInSignatureChecker() {
    return QStringLiteral(DROVIK_OSSLSIGNCODE);
}

QCoro::Task<bool> verifyAuthenticode(QString file, SignatureTrust trust,
                                     std::chrono::milliseconds limit, QString checker) {
    // A bare name would be looked up on the search path, which this process does not control.
    if (!QFileInfo(checker).isAbsolute())
        co_return false;
    QStringList arguments{QStringLiteral("verify"), QStringLiteral("-CAfile"), trust.caBundle};
    if (!trust.signerSha256.isEmpty())
        arguments << QStringLiteral("-require-leaf-hash")
                  << QStringLiteral("sha256:") + trust.signerSha256;
    arguments << QStringLiteral("-in") << file;

    const QDeadlineTimer deadline(limit);
    QProcess process;
    // The verdict is the exit code alone; the report would only fill a pipe nobody reads.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(checker, arguments);
    // Not running any more covers both a finished check and one that never started.
    while (process.state() != QProcess::NotRunning) {
        const std::chrono::milliseconds remaining(std::max<qint64>(deadline.remainingTime(), 1));
        if (!co_await qCoro(&process, &QProcess::stateChanged, remaining)) {
            process.kill();
            co_await qCoro(process).waitForFinished();
            co_return false;
        }
    }
    // A process that failed to start or crashed reports an error and may still show code 0.
    co_return process.error() == QProcess::UnknownError &&process.exitStatus() ==
        QProcess::NormalExit &&process.exitCode() == 0;
}
