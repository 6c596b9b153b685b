#include "request_framing.h"

#include <QList>
#include <algorithm>

#include "service_texts.h"

namespace {

bool isTokenCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenCharacter);
}

QByteArrayView trimmedBlanks(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// Whether a comma-separated list of tokens holds the given one, in any case.
bool listHolds(QByteArrayView list, QByteArrayView token) {
    for (const QByteArray &item : QByteArray(list.toByteArray()).split(','))
        if (trimmedBlanks(item).compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

constexpr qint64 maxLengthDigits = 18; // more would overflow, and no body here is that long

} // namespace

RequestFraming::RequestFraming(qsizetype maxHeadBytes, qint64 maxBodyBytes)
    : _maxHeadBytes(maxHeadBytes)
    , _maxBodyBytes(maxBodyBytes) {}

void RequestFraming::feed(QByteArrayView bytes) {
    while (!bytes.isEmpty() && !_refusal) {
        if (_state == State::body) {
            const qint64 taken = std::min<qint64>(_bodyLeft, bytes.size());
            _bodyLeft -= taken;
            bytes = bytes.sliced(taken);
            if (_bodyLeft == 0) {
                _state = State::betweenRequests;
                ++_completeRequests;
            }
            continue;
        }
        // A head: up to the next line feed, into the current line.
        _state = State::head;
        const qsizetype lineEnd = bytes.indexOf('\n');
        const QByteArrayView part = lineEnd < 0 ? bytes : bytes.first(lineEnd);
        _headBytes += part.size() + (lineEnd < 0 ? 0 : 1);
        if (_headBytes > _maxHeadBytes)
            return refuse(431, "Request Header Fields Too Large", texts::headTooLarge);
        _line += part;
        if (lineEnd < 0)
            return;
        bytes = bytes.sliced(lineEnd + 1);
        takeLine();
    }
}

void RequestFraming::takeLine() {
    QByteArrayView line(_line);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.contains('\r'))
        return refuse(400, "Bad Request", texts::notAnObject);
    if (!_requestLineSeen) {
        // Empty lines before a request line are allowed (and count towards the head's size).
        if (!line.isEmpty())
            takeRequestLine(line);
    } else if (line.isEmpty()) {
        endHead();
    } else {
        takeField(line);
    }
    _line.clear();
}

void RequestFraming::takeRequestLine(QByteArrayView line) {
    const QList<QByteArray> parts = line.toByteArray().split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty() ||
        (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0"))
        return refuse(400, "Bad Request", texts::notAnObject);
    _requestLineSeen = true;
    _http10 = parts[2] == "HTTP/1.0";
}

void RequestFraming::takeField(QByteArrayView line) {
    const qsizetype colon = line.indexOf(':');
    // A field folded onto a new line, or one with blanks before its colon, is read two ways.
    if (colon < 0 || !isToken(line.first(colon)))
        return refuse(400, "Bad Request", texts::notAnObject);
    const QByteArrayView name = line.first(colon);
    const QByteArrayView value = trimmedBlanks(line.sliced(colon + 1));
    if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0)
        return refuse(411, "Length Required", texts::lengthRequired);
    if (name.compare("connection", Qt::CaseInsensitive) == 0) {
        _closeAsked = _closeAsked || listHolds(value, "close");
        _keepAliveAsked = _keepAliveAsked || listHolds(value, "keep-alive");
        return;
    }
    if (name.compare("content-length", Qt::CaseInsensitive) != 0)
        return;
    const bool digits = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (!digits)
        return refuse(400, "Bad Request", texts::notAnObject);
    if (value.size() > maxLengthDigits)
        return refuse(413, "Payload Too Large", texts::bodyTooLarge);
    const qint64 length = value.toByteArray().toLongLong();
    if (_declaredLength && *_declaredLength != length)
        return refuse(400, "Bad Request", texts::notAnObject);
    _declaredLength = length;
}

void RequestFraming::endHead() {
    const qint64 length = _declaredLength.value_or(0);
    if (length > _maxBodyBytes)
        return refuse(413, "Payload Too Large", texts::bodyTooLarge);
    if (!_closingRequest && (_closeAsked || (_http10 && !_keepAliveAsked)))
        _closingRequest = _completeRequests + 1;
    _bodyLeft = length;
    _state = length > 0 ? State::body : State::betweenRequests;
    if (length == 0)
        ++_completeRequests;
    _headBytes = 0;
    _requestLineSeen = false;
    _declaredLength.reset();
    _http10 = _closeAsked = _keepAliveAsked = false;
}

void RequestFraming::refuse(int status, const char *reason, const QString &text) {
    _refusal = Refusal{status, reason, text};
}
