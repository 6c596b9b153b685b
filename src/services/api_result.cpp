/*
 * Writes service results as readable text for diagnostics. The conversion walks a JSON value
 * recursively, carrying a JSON pointer along so that each nested map can look up the key order the
 * service sent for it. Token values are masked on the way, at every depth.
 */
#include "services/api_result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include "protocol/service_protocol.h"
#include "services/json_text.h"

namespace {

// Results are printed as diagnostics; the log-in token they may carry must never be.
const QString hiddenValue = QStringLiteral("***");

} // namespace

QString jsonToMapText(const QJsonValue &value, const JsonKeyOrder &order, const QString &pointer) {
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys;
        // Ordered keys come first, and those the object lacks are skipped. With the order c, x,
        // the object {a: 1, b: 2, c: 3} becomes "{c: 3, a: 1, b: 2}", since QJsonObject returns
        // its keys sorted.
        for (const QString &key : order.value(pointer))
            if (object.contains(key))
                keys << key;
        const QSet<QString> listed(keys.begin(), keys.end());
        for (const QString &key : object.keys())
            if (!listed.contains(key))
                keys << key;
        QStringList entries;
        // The token test comes before the recursion, so a token that is itself a map or list is
        // masked whole.
        for (const QString &key : std::as_const(keys))
            entries << key + QStringLiteral(": ") +
                           (key == protocol::field::token
                                ? hiddenValue
                                : jsonToMapText(object.value(key), order,
                                                jsonPointerChild(pointer, key)));
        return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QJsonValue::Array: {
        QStringList items;
        const QJsonArray array = value.toArray();
        for (qsizetype index = 0; index < array.size(); ++index)
            items << jsonToMapText(array.at(index), order,
                                   jsonPointerChild(pointer, QString::number(index)));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        return jsonScalarText(value);
    }
}

QString ApiResult::toMapText() const {
    const QString second = success ? QStringLiteral("data: ") + jsonToMapText(data, keyOrder)
                                   : QStringLiteral("error: ") + jsonToMapText(error, keyOrder);
    // Both values go into one arg() call: chained calls would also replace a "%1" that happens to
    // stand in the service's data.
    return QStringLiteral("{success: %1, %2}")
        .arg(success ? QStringLiteral("true") : QStringLiteral("false"), second);
}
