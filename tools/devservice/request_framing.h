#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Follows the requests on one connection by the HTTP/1.1 message rules: where each head ends
// (a line is ended by a line feed, with or without a carriage return before it; the head by an
// empty line) and how many body bytes follow it. Every byte is looked at once, and no more than
// one line of the head is kept. Anything the rules leave open to two readings (a bare carriage
// return, a folded or blank-named field, a malformed or repeated length, a transfer coding) is
// refused, so the HTTP server behind can never read a request's bounds otherwise than this does.
class RequestFraming {
public:
    struct Refusal {
        int status;
        const char *reason;
        QString text;
        int retryAfterSeconds = 0;
    };

    RequestFraming(qsizetype maxHeadBytes, qint64 maxBodyBytes);

    // Takes the next bytes of the connection. After a refusal nothing more is read.
    void feed(QByteArrayView bytes);

    const std::optional<Refusal> &refusal() const { return _refusal; }
    // Whether a request has begun and not yet been received whole.
    bool inRequest() const { return _state != State::betweenRequests; }
    // Requests received whole, head and body.
    qint64 completeRequests() const { return _completeRequests; }
    // The first request (counting from 1) whose head asked for the connection to close after
    // its reply ("Connection: close", or HTTP/1.0 without "keep-alive").
    std::optional<qint64> closingRequest() const { return _closingRequest; }

private:
    enum class State { betweenRequests, head, body };

    void takeLine();
    void takeRequestLine(QByteArrayView line);
    void takeField(QByteArrayView line);
    void endHead();
    void refuse(int status, const char *reason, const QString &text);

    qsizetype _maxHeadBytes;
    qint64 _maxBodyBytes;
    State _state = State::betweenRequests;
    std::optional<Refusal> _refusal;
    QByteArray _line;
    bool _lineEndsWithCarriageReturn = false;
    qsizetype _headBytes = 0;
    bool _requestLineSeen = false;
    std::optional<qint64> _declaredLength;
    bool _http10 = false;
    bool _closeAsked = false;
    bool _keepAliveAsked = false;
    std::optional<qint64> _closingRequest;
    qint64 _bodyLeft = 0;
    qint64 _completeRequests = 0;
};
