/*
 * Folds an edit through a list of filters and supplies two of them, a digit filter and a length
 * limit. The limit and the public count step through the text with the same kind of boundary
 * finder, so they agree on what one character is.
 */
#include "core/input_filter.h"

#include <QTextBoundaryFinder>

QString applyInputFilters(const InputFilterList &filters, const QString &previous,
                          const QString &proposed) {
    QString value = proposed;
    for (const InputFilter &filter : filters)
        value = filter(previous, value);
    return value;
}

QString digitsOnly(const QString &, const QString &proposed) {
    QString digits;
    digits.reserve(proposed.size());
    for (const QChar c : proposed)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    return digits;
}

namespace {

// The text up to the end of its first `count` grapheme clusters.
QString leftCharacters(const QString &text, qsizetype count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The finder answers -1 once the text is used up, so a text shorter than `count` comes
        // back whole.
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

qsizetype characterCount(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

InputFilter maxLength(int maximum) {
    return [maximum](const QString &previous, const QString &proposed) {
        // A negative maximum means no limit.
        if (maximum < 0 || characterCount(proposed) <= maximum)
            return proposed;
        // With a maximum of 3, typing "d" into "abc" keeps "abc", wherever the cursor stood;
        // pasting "cd" after "ab" gives "abc".
        if (characterCount(previous) == maximum)
            return previous;
        return leftCharacters(proposed, maximum);
    };
}
