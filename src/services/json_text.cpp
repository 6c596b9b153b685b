/*
 * Writes JSON text in forms Qt's classes do not offer: an object whose keys keep the order given,
 * where QJsonObject would sort them, and a single value as plain text.
 */
#include "services/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <cmath>

namespace {

QByteArray compactJsonOf(const QJsonValue &value) {
    // QJsonDocument only writes containers: wrap the value and cut the brackets off again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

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
