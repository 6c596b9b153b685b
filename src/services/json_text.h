#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A JSON object whose keys keep the order they were given in (QJsonObject sorts them).
using OrderedJsonFields = QList<QPair<QString, QJsonValue>>;

// Serialises the fields in their order; each value is escaped by Qt's JSON writer.
QByteArray orderedJsonText(const OrderedJsonFields &fields);

// The plain text of a scalar: strings as they are, integers without a fraction, other numbers
// with one ("5.0"), "true"/"false", "null"; objects and arrays as compact JSON.
QString jsonScalarText(const QJsonValue &value);
