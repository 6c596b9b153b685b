#include "services/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVariant>
#include <cmath>

namespace {

QByteArray compactJsonOf(const QJsonValue &value) {
    // QJsonDocument only writes containers: wrap the value and cut the brackets off again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Walks a JSON text once and notes each object's keys. The text has been parsed already, so it
// is well formed; the walk still stops rather than loop or overrun on anything else.
class KeyOrderReader {
public:
    explicit KeyOrderReader(QStringView text)
        : _text(text) {}

    JsonKeyOrder read() {
        _value(QString());
        return std::move(_order);
    }

private:
    bool _at(char16_t c) const { return _next < _text.size() && _text[_next] == c; }
    bool _atSpace() const { return _at(u' ') || _at(u'\t') || _at(u'\n') || _at(u'\r'); }

    void _skipSpace() {
        while (_atSpace())
            ++_next;
    }

    // The pointer is built only for a container, the one kind of value it names anything in.
    void _member(const QString &pointer, const QString &key) {
        _skipSpace();
        if (_at(u'{') || _at(u'['))
            _value(jsonPointerChild(pointer, key));
        else
            _value(QString());
    }

    void _value(const QString &pointer) {
        _skipSpace();
        if (_at(u'{'))
            _object(pointer);
        else if (_at(u'['))
            _array(pointer);
        else if (_at(u'"'))
            _string();
        else
            while (_next < _text.size() && !_at(u',') && !_at(u']') && !_at(u'}') && !_atSpace())
                ++_next;
    }

    void _object(const QString &pointer) {
        ++_next;
        QStringList keys;
        QSet<QString> seen;
        for (_skipSpace(); _at(u'"'); _skipSpace()) {
            const QString key = _string();
            _skipSpace();
            if (!_at(u':'))
                break;
            ++_next;
            _member(pointer, key);
            if (!seen.contains(key)) {
                seen.insert(key);
                keys << key;
            }
            _skipSpace();
            if (_at(u','))
                ++_next;
        }
        if (_at(u'}'))
            ++_next;
        _order.insert(pointer, keys);
    }

    void _array(const QString &pointer) {
        ++_next;
        for (int index = 0;; ++index) {
            _skipSpace();
            const qsizetype before = _next;
            if (_at(u']') || _next >= _text.size())
                break;
            _member(pointer, QString::number(index));
            _skipSpace();
            if (_at(u','))
                ++_next;
            else if (_next == before)
                break;
        }
        if (_at(u']'))
            ++_next;
    }

    // A string token, unescaped.
    QString _string() {
        const qsizetype start = _next++;
        bool escaped = false;
        while (_next < _text.size() && !_at(u'"')) {
            if (_at(u'\\')) {
                escaped = true;
                ++_next;
            }
            ++_next;
        }
        _next = std::min(_next + 1, _text.size());
        const QStringView token = _text.sliced(start, _next - start);
        if (!escaped)
            return token.sliced(1, std::max<qsizetype>(token.size() - 2, 0)).toString();
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + token.toUtf8() + "]");
        return wrapped.array().first().toString();
    }

    const QStringView _text;
    qsizetype _next = 0;
    JsonKeyOrder _order;
};

} // namespace

JsonKeyOrder jsonKeyOrder(QStringView text) {
    return KeyOrderReader(text).read();
}

QString jsonPointerChild(const QString &pointer, const QString &key) {
    QString escaped = key;
    escaped.replace(u'~', QStringLiteral("~0")).replace(u'/', QStringLiteral("~1"));
    return pointer + u'/' + escaped;
}

JsonKeyOrder jsonKeyOrderBelow(const JsonKeyOrder &order, const QString &pointer) {
    JsonKeyOrder below;
    for (auto it = order.begin(); it != order.end(); ++it)
        if (it.key() == pointer || it.key().startsWith(pointer + u'/'))
            below.insert(it.key().mid(pointer.size()), it.value());
    return below;
}

QByteArray orderedJsonText(const OrderedJsonFields &fields) {
    QByteArray text = "{";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += ',';
        // Keys take the same route as values, so their quotes and escapes are written too.
        text += compactJsonOf(fields[i].first) + ':' + compactJsonOf(fields[i].second);
    }
    return text + '}';
}

QString jsonScalarText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Double: {
        // Integers that arrived without a fraction keep that form; "5.0" stays "5.0".
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
        const double d = value.toDouble();
        // Whole doubles get one decimal, 5.0 giving "5.0"; from 1e15 on they take the general form
        // below.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(d, 'f', 1);
        // Seventeen significant digits let any finite double be read back exactly, at the price of
        // 0.1 showing as "0.10000000000000001".
        return QString::number(d, 'g', 17);
    }
    default:
        // Lists and maps become compact JSON, in which strings keep their quotes.
        return QString::fromUtf8(compactJsonOf(value));
    }
}
