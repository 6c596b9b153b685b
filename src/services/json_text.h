#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

// A JSON object whose keys keep the order they were given in (QJsonObject sorts them).
using OrderedJsonFields = QList<QPair<QString, QJsonValue>>;

// Serialises the fields in their order; each value is escaped by Qt's JSON writer.
QByteArray orderedJsonText(const OrderedJsonFields &fields);

// The plain text of a scalar: strings as they are, integers without a fraction, other numbers
// with one ("5.0"), "true"/"false", "null"; objects and arrays as compact JSON.
QString jsonScalarText(const QJsonValue &value);

// The keys of each object of a JSON text in the order the text gives them (QJsonObject sorts
// them), by the object's JSON Pointer: "" for the whole value, "/user/0" for the first item of
// its "user". A key given twice keeps its first place; its value is the last one, as Qt takes it.
using JsonKeyOrder = QHash<QString, QStringList>;

// Reads the order from a text that has passed as JSON already.
JsonKeyOrder jsonKeyOrder(QStringView text);

// The pointer of the member `key` (or the item of that index) of the value at `pointer`.
QString jsonPointerChild(const QString &pointer, const QString &key);

// The order of the value at `pointer`, as a text of its own would give it.
JsonKeyOrder jsonKeyOrderBelow(const JsonKeyOrder &order, const QString &pointer);
