/*
 * Renders a result as map-like text for diagnostics, recursing through objects and arrays and
 * leaving scalars to jsonScalarText().
 */
#include "services/api_result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "services/json_text.h"

namespace {

// Results are printed as diagnostics; the log-in token they may carry must never be.
const QString secretKey = QStringLiteral("token");
const QString hiddenValue = QStringLiteral("***");

} // namespace

QString jsonToMapText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList entries;
        // QJsonObject iterates in key order, not the order received: {"b":[],"a":{}} becomes {a:
        // {}, b: []}. Nested objects pass through this same loop, so the key check applies at each
        // depth, whatever the value's type.
        for (auto it = object.begin(); it != object.end(); ++it)
            entries << it.key() + QStringLiteral(": ") +
                           (it.key() == secretKey ? hiddenValue : jsonToMapText(it.value()));
        return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QJsonValue::Array: {
        QStringList items;
        for (const QJsonValue &item : value.toArray())
            items << jsonToMapText(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        return jsonScalarText(value);
    }
}

QString ApiResult::toMapText() const {
    // Only the field that matches the outcome is printed; the other one is left out even if it is
    // set.
    const QString second = success ? QStringLiteral("data: ") + jsonToMapText(data)
                                   : QStringLiteral("error: ") + jsonToMapText(error);
    // Both values go into one arg() call, so a "%1" or "%2" inside the JSON text is not
    // substituted.
    return QStringLiteral("{success: %1, %2}")
        .arg(success ? QStringLiteral("true") : QStringLiteral("false"), second);
}
