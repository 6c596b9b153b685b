#include "core/registration_formatters.h"

#include <QRegularExpression>

QString DateFormatter::operator()(const QString &, const QString &proposed) const {
    static const QRegularExpression notDigit(QStringLiteral("[^0-9]"));
    const QString digits = QString(proposed).remove(notDigit).left(8);
    QString date;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i == 2 || i == 4)
            date += QLatin1Char('.');
        date += digits[i];
    }
    return date;
}

QString TelegramFormatter::operator()(const QString &, const QString &proposed) const {
    static const QRegularExpression notHandle(QStringLiteral("[^a-zA-Z0-9_]"));
    if (proposed.isEmpty())
        return QStringLiteral("@");
    const QString handle = proposed.startsWith(QLatin1Char('@')) ? proposed.mid(1) : proposed;
    return QLatin1Char('@') + QString(handle).remove(notHandle);
}
