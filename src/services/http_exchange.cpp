#include "services/http_exchange.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <cstring>
#include <memory>

#include "services/destination_check.h"
#include "services/diagnostic_output.h"
#include "services/tls_failure.h"

namespace {

bool isLoopbackHost(const QString &host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Errors below 200 are transport and proxy failures: whatever status arrived, the body is not
// complete. Higher ones mirror an HTTP status of 400 or more, whose body is still the reply;
// beside any other status they report a body that could not be taken in (a decompression that
// failed or was refused as a bomb).
bool isTransportFailure(QNetworkReply::NetworkError error, int status) {
    if (error == QNetworkReply::NoError)
        return false;
    return error < QNetworkReply::ContentAccessDenied || status < 400;
}

// A request body that is sent once. Qt sends a request again by itself when the connection closes
// before the answer's first byte, so a service that dropped connections got every request twice;
// unable to rewind the body, Qt ends the request with an error instead. Once the answer has begun
// it may rewind: Qt does so for a 307 or 308 even when redirects are not followed, and sends
// nothing again. Not a QBuffer: Qt reads one of those through its own array and rewinds that.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray data, QObject *parent)
        : QIODevice(parent)
        , _data(std::move(data)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    void answerBegan() { _answerBegan = true; }

    bool isSequential() const override { return true; }
    bool reset() override {
        if (!_answerBegan)
            return false;
        _sent = 0;
        return true;
    }
    qint64 bytesAvailable() const override { return _data.size() - _sent; }

protected:
    qint64 readData(char *into, qint64 most) override {
        const qint64 count = std::min(most, _data.size() - _sent);
        std::memcpy(into, _data.constData() + _sent, size_t(count));
        _sent += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray _data;
    qint64 _sent = 0;
    bool _answerBegan = false;
};

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

QString addressRefusal(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("malformed address: ") + url.toString();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return {};
    if (scheme == QLatin1String("http"))
        return QStringLiteral("refusing plain http to a host that is not loopback: ") + url.host();
    return QStringLiteral("unsupported scheme: ") + url.scheme();
}

QCoro::Task<HttpOutcome> exchangeJson(HttpMethod method, QUrl url, QByteArray body,
                                      std::chrono::milliseconds deadline,
                                      QByteArray authorization) {
    return exchange(std::move(url), {method, std::move(body), QByteArrayLiteral("application/json"),
                                     std::move(authorization), replyBodyLimit, deadline,
                                     /*getSentOnce=*/true, /*pinned=*/std::nullopt});
}

QCoro::Task<HttpOutcome> exchange(QUrl url, HttpRequestOptions options) {
    if (const QString refusal = addressRefusal(url); !refusal.isEmpty())
        co_return HttpOutcome{std::nullopt, refusal};

    // The coroutine resumes inside the reply's own signals, so neither the connection nor the
    // reply may be destroyed there: both go later, from the event loop.
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> network(new QNetworkAccessManager);
    QNetworkRequest request(url);
    if (options.pinned)
        pinRequest(request, *options.pinned);
    if (!options.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, options.contentType);
    if (!options.authorization.isEmpty())
        request.setRawHeader(QByteArrayLiteral("Authorization"), options.authorization);
    // No cache control: a manager of its own has no cache to read, and bypassing one would add
    // Cache-Control and Pragma to the request.
    // A redirect is a reply like any other: following it would carry the body (credentials, the
    // token) to an address that no one checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // A compressed body is checked against the same limit while it is inflated, so that a small
    // bomb is not first unpacked at length.
    request.setDecompressedSafetyCheckThreshold(options.bodyLimit);
    QNetworkReply *reply = nullptr;
    if (options.method == HttpMethod::post || options.getSentOnce) {
        // Through a body sent once, a GET's empty one included (it then carries
        // "Content-Length: 0"): Qt sends a GET again as readily as a POST.
        // Unbuffered, the body is read once, as it is sent; its length has to be told then.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        const QByteArray body = options.method == HttpMethod::post ? options.body : QByteArray();
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        auto *oneShot = new OneShotBody(body, network.get());
        reply = options.method == HttpMethod::post
                    ? network->post(request, oneShot)
                    : network->sendCustomRequest(request, "GET", oneShot);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, oneShot,
                         &OneShotBody::answerBegan);
    } else {
        reply = network->get(request);
    }
    // The network thread stops reading once a byte more than the limit waits here, so that a
    // service sending without end is cut off having put no more than that into memory, however
    // long the abort below takes to run.
    reply->setReadBufferSize(options.bodyLimit + 1);
    // Why a handshake failed, in Qt's words; the operator is told in the client's own.
    QList<QSslError> certificateErrors;
    const QMetaObject::Connection certificateWatch = QObject::connect(
        reply, &QNetworkReply::sslErrors, reply,
        [&certificateErrors](const QList<QSslError> &errors) { certificateErrors << errors; });

    // Why the exchange was cut short, if it was: past the deadline, or a body over its limit. The
    // abort is queued so that the coroutine never resumes inside the signal of an object that its
    // own frame owns.
    QString cutShort;
    const auto cutShortBecause = [&cutShort, reply](const QString &reason) {
        if (!cutShort.isEmpty())
            return;
        cutShort = reason;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    deadlineTimer.setTimerType(Qt::PreciseTimer);
    const auto deadline = options.deadline;
    QObject::connect(&deadlineTimer, &QTimer::timeout, reply, [&cutShortBecause, deadline] {
        cutShortBecause(QStringLiteral("no complete reply within %1 ms").arg(deadline.count()));
    });
    const qint64 limit = options.bodyLimit;
    const auto watchSize = [&cutShortBecause, limit](qint64 received, qint64 announced) {
        if (received > limit || announced > limit)
            cutShortBecause(QStringLiteral("reply larger than %1 bytes").arg(limit));
    };
    // Progress is reported at most every so often, and not at all once the full read buffer
    // stops the flow; every arrival is reported as ready to read.
    const QMetaObject::Connection sizeWatches[] = {
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, watchSize),
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [&watchSize, reply] { watchSize(reply->bytesAvailable(), 0); }),
    };
    deadlineTimer.start(deadline);

    co_await reply;
    deadlineTimer.stop();
    for (const QMetaObject::Connection &watch : sizeWatches)
        QObject::disconnect(watch); // the reply outlives this frame until the loop deletes it
    QObject::disconnect(certificateWatch);

    if (!cutShort.isEmpty())
        co_return HttpOutcome{std::nullopt, cutShort};
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() == QNetworkReply::SslHandshakeFailedError) {
        printDiagnosticLine(QStringLiteral("[DEBUG] TLS: ") +
                            (certificateErrors.isEmpty() ? reply->errorString()
                                                         : TlsFailure::reasons(certificateErrors)));
        co_return HttpOutcome{std::nullopt, TlsFailure::operatorText(certificateErrors)};
    }
    if (!status.isValid() || isTransportFailure(reply->error(), status.toInt()))
        co_return HttpOutcome{std::nullopt, reply->errorString()};
    co_return HttpOutcome{
        HttpReply{status.toInt(), reply->rawHeader("Content-Type"), reply->readAll()}, {}};
}
