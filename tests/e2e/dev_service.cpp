#include "dev_service.h"

#include <QElapsedTimer>
#include <QTest>
#include <cstdio>

DevService::DevService() {
    QObject::connect(&_process, &QProcess::readyReadStandardError, &_process, [this] {
        const QByteArray more = _process.readAllStandardError();
        std::fwrite(more.constData(), 1, size_t(more.size()), stderr);
        _log += more;
    });
    _process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
}

// The port is fixed (the client's built-in address), and a connection that ended there in the
// last minute holds it still; even a client that found no service may have held it, as a
// connection to a closed port on this machine can be given that same port as its own end. So a
// service that cannot listen is started again until the port is free. Its readiness is read from
// its log, not probed by connecting, since every probe risks the same.
void DevService::start(const QString &program, const QStringList &options) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        _log.clear();
        _process.start(program, options);
        QVERIFY(_process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            _log.contains("listening on") || _process.state() == QProcess::NotRunning, 30000);
        if (_log.contains("listening on"))
            return;
        QVERIFY2(_log.contains("cannot listen"), "the dev service ended without listening");
        QVERIFY2(clock.elapsed() < 90000, "port 47800 stayed taken for 90 s");
        QTest::qWait(1000); // the port frees only with time: the closed connection's wait ends
    }
}

void DevService::stop() {
    if (_process.state() == QProcess::NotRunning)
        return;
    _process.terminate();
    if (!_process.waitForFinished(5000))
        _process.kill();
    _process.waitForFinished();
}
