/*
 * Defines the service's logging category, which shows info and above by default, and the escaping
 * for client text that goes into it.
 */
#include "devservice_log.h"

Q_LOGGING_CATEGORY(lcDevService, "drovik.devservice", QtInfoMsg)

namespace {

constexpr qsizetype maxLoggedCharacters = 200;

} // namespace

QString loggable(const QString &text) {
    QString escaped;
    const QStringView shown = QStringView(text).left(maxLoggedCharacters);
    escaped.reserve(shown.size());
    for (const QChar c : shown) {
        // A backslash counts as printable, so it is tested first; otherwise a typed \x0a would
        // look like an escaped line feed.
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c.isPrint())
            escaped += c;
        else if (c.unicode() < 0x100)
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    if (text.size() > shown.size())
        escaped += QStringLiteral("…(%1 characters)").arg(text.size());
    return escaped;
}
