/*
 * Runs real TLS handshakes between the API client and a local fake service, using certificates
 * that the openssl program makes during the run. Set-up makes the whole process trust the
 * throwaway authority, so a refused certificate fails for the one fault its row gives it. The
 * refusal tests compare the operator's text with the diagnostic line caught by a sink, and a valid
 * certificate serves as the control. The last test feeds error lists straight to the text
 * function, without a network.
 */
#include <QCoroTask>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>

#include "fake_service.h"
#include "services/api_service.h"
#include "services/diagnostic_output.h"
#include "services/tls_failure.h"

namespace {

// A certificate authority and leaf certificates made with openssl for one test run.
class ThrowawayCertificates {
public:
    // The authority has to exist before the first leaf() call, which signs with ca.key and ca.pem.
    // This runs while the test object is being built, so a failure is only recorded here and
    // reported by initTestCase.
    ThrowawayCertificates() {
        run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", path("ca.key"), "-out", path("ca.pem"), "-subj", "/CN=Throwaway CA",
             "-days", "2"});
    }

    // A leaf for `subjectAltName`, signed by the authority (or by itself), valid for `days`
    // from now (-1: it ended yesterday).
    QSslConfiguration leaf(const QString &name, const QString &altName, int days,
                           bool selfSigned = false) {
        // The name is the stem of every file for this leaf as well as its common name, so two
        // leaves need different names or the second overwrites the first.
        const QString key = path(name + ".key"), cert = path(name + ".pem");
        const QString ext = path(name + ".ext");
        QFile extFile(ext);
        if (extFile.open(QIODevice::WriteOnly))
            extFile.write("subjectAltName=" + altName.toUtf8() + "\n");
        // Closing flushes the text to disk before openssl, a separate process, reads it.
        extFile.close();
        // Two steps: this one makes the key and a signing request, and the x509 call below turns
        // the request into a certificate, adding the alternative name from the extension file.
        run({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", key, "-out", path(name + ".csr"), "-subj", "/CN=" + name});
        QStringList sign{
            "x509", "-req", "-in", path(name + ".csr"), "-days", QString::number(days), "-extfile",
            ext,    "-out", cert};
        // Signed with its own key, the leaf has no chain to the trusted authority, while its host
        // and dates stay good.
        sign << (selfSigned ? QStringList{"-key", key}
                            : QStringList{"-CA", path("ca.pem"), "-CAkey", path("ca.key")});
        run(sign);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // value(0) yields a null certificate when the file holds none, where indexing an empty
        // list would be out of range.
        tls.setLocalCertificate(QSslCertificate::fromPath(cert).value(0));
        QFile keyFile(key);
        keyFile.open(QIODevice::ReadOnly);
        // The algorithm has to be named and must match the key made above, an elliptic curve one.
        tls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
        return tls;
    }

    QList<QSslCertificate> authority() const { return QSslCertificate::fromPath(path("ca.pem")); }
    QString failure() const { return _failure; }

private:
    QString path(const QString &name) const { return _dir.filePath(name); }
    // Blocks until openssl ends, for at most 30 seconds. Errors do not stop the caller: their
    // output piles up in _failure across calls.
    void run(const QStringList &arguments) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            _failure += QString::fromUtf8(openssl.readAllStandardError());
    }

    // Deletes the folder, keys included, when the certificates object is destroyed.
    QTemporaryDir _dir;
    QString _failure;
};

} // namespace

// A certificate the client refuses reaches the operator as a short Russian text of the client's
// own, and Qt's reason as one diagnostic line.
class TestTlsFailure : public QObject {
    Q_OBJECT

    ThrowawayCertificates certificates;
    // Filled by the sink from initTestCase and emptied before each test row.
    QStringList diagnostics;

private slots:
    void initTestCase() {
        QVERIFY2(certificates.failure().isEmpty(), qPrintable(certificates.failure()));
        // Extends a copy of the default configuration and then installs it for the whole process.
        // Sockets set up later from the default trust the authority, so this must come before the
        // first handshake.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificates(certificates.authority());
        QSslConfiguration::setDefaultConfiguration(trusting);
        setDiagnosticSink([this](const QString &line) { diagnostics << line; });
    }
    // QTest calls this before every data row, so the count of one line below covers a single
    // login.
    void init() { diagnostics.clear(); }

    void refusedCertificates_data() {
        QTest::addColumn<QSslConfiguration>("server");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("issuer not trusted")
            << certificates.leaf("stranger", "IP:127.0.0.1", 2, true)
            << "СЕТЕВОЙ СБОЙ: СЕРТИФИКАТ СЕРВЕРА НЕ ПРИНЯТ: ИЗДАТЕЛЬ НЕ ВЫЗЫВАЕТ ДОВЕРИЯ"
            << "self-signed";
        // The trusted authority signed this one and its dates are good, so only the name is wrong
        // for a service reached by its loopback address.
        QTest::newRow("another host's")
            << certificates.leaf("elsewhere", "DNS:elsewhere.invalid", 2)
            << "СЕТЕВОЙ СБОЙ: СЕРТИФИКАТ СЕРВЕРА НЕ ПРИНЯТ: ВЫДАН ДРУГОМУ АДРЕСУ"
            << "The host name did not match";
        QTest::newRow("expired")
            << certificates.leaf("expired", "IP:127.0.0.1", -1)
            << "СЕТЕВОЙ СБОЙ: СЕРТИФИКАТ СЕРВЕРА НЕ ПРИНЯТ: СРОК ДЕЙСТВИЯ ИСТЁК"
            << "The certificate has expired";
    }
    void refusedCertificates() {
        QFETCH(QSslConfiguration, server);
        QFETCH(QString, error);
        QFETCH(QString, reason);
        FakeService service(server);
        const ApiService api(service.baseUrl());
        // Runs an event loop until the login finishes, which lets the client and the fake service
        // make progress in the same test.
        const ApiResult result =
            QCoro::waitFor(api.login(QStringLiteral("op"), QStringLiteral("key-12345")));
        QVERIFY(!result.success);
        QCOMPARE(result.error.toString(), error);
        QCOMPARE(diagnostics.size(), 1);
        QVERIFY2(diagnostics.constFirst().startsWith(u"[DEBUG] TLS: ") &&
                     diagnostics.constFirst().contains(reason),
                 qPrintable(diagnostics.constFirst()));
        // The handshake failed before any request was sent, so the login and key never reached the
        // server.
        QVERIFY(service.requests().isEmpty());
    }

    // The same set-up with a sound certificate is answered: the refusals above are the
    // certificates', not the harness's.
    void aSoundCertificateIsAnswered() {
        FakeService service(certificates.leaf("sound", "IP:127.0.0.1", 2));
        service.script(QStringLiteral("/login"), ScriptedReply::json(200, R"({"token":"t"})"));
        const ApiService api(service.baseUrl());
        const ApiResult result =
            QCoro::waitFor(api.login(QStringLiteral("op"), QStringLiteral("key-12345")));
        QVERIFY2(result.success, qPrintable(result.error.toString()));
        // A successful login must leave no diagnostic line behind.
        QVERIFY(diagnostics.isEmpty());
    }

    // Several errors at once: an untrusted issuer outweighs the rest; unknown ones still refuse.
    void theWeightiestErrorIsNamed_data() {
        QTest::addColumn<QList<QSslError>>("errors");
        QTest::addColumn<QString>("text");
        const QString refused = QStringLiteral("СЕРТИФИКАТ СЕРВЕРА НЕ ПРИНЯТ");
        // Expiry stands first in the list and still loses, so weight decides and not position. The
        // next row shows a wrong host outweighing expiry too.
        QTest::newRow("expired and untrusted")
            << QList<QSslError>{QSslError(QSslError::CertificateExpired),
                                QSslError(QSslError::UnableToGetLocalIssuerCertificate)}
            << refused + ": ИЗДАТЕЛЬ НЕ ВЫЗЫВАЕТ ДОВЕРИЯ";
        QTest::newRow("expired and another host's")
            << QList<QSslError>{QSslError(QSslError::CertificateExpired),
                                QSslError(QSslError::HostNameMismatch)}
            << refused + ": ВЫДАН ДРУГОМУ АДРЕСУ";
        QTest::newRow("not yet valid")
            << QList<QSslError>{QSslError(QSslError::CertificateNotYetValid)}
            << refused + ": СРОК ДЕЙСТВИЯ ЕЩЁ НЕ НАСТАЛ";
        // A reason without wording of its own gives the bare refusal, with no colon or tail.
        QTest::newRow("revoked") << QList<QSslError>{QSslError(QSslError::CertificateRevoked)}
                                 << refused;
        // An empty list means no certificate was at fault, so the text speaks of the connection
        // and leaves the certificate out.
        QTest::newRow("no certificate error: the handshake itself")
            << QList<QSslError>{} << QStringLiteral("ЗАЩИЩЁННОЕ СОЕДИНЕНИЕ НЕ УСТАНОВЛЕНО");
    }
    void theWeightiestErrorIsNamed() {
        QFETCH(QList<QSslError>, errors);
        QFETCH(QString, text);
        // This is the text without the network failure prefix that refusedCertificates sees in the
        // full login error.
        QCOMPARE(TlsFailure::operatorText(errors), text);
    }
};

QTEST_GUILESS_MAIN(TestTlsFailure)
#include "tst_tls_failure.moc"
