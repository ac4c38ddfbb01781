/*
 * Normalises typed text before it is stored, by trimming, collapsing blanks or joining lines.
 */
#include "EntryText.h"

namespace norvix::registering {

QString trimControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QString collapseSpaces(const QString& text) {
    QString collapsed = trimControls(text);
    const QString two(2, QLatin1Char(' '));
    // The search resumes at the same place because the shortened run may still hold two blanks:
    // three blanks take two removals. Tabs inside the text are kept.
    for (qsizetype at = collapsed.indexOf(two); at >= 0; at = collapsed.indexOf(two, at))
        collapsed.remove(at, 1);
    return collapsed;
}

QString memoText(const QString& text) {
    const auto isTypedBreak = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    };
    QString stored;
    stored.reserve(text.size());
    // A break is remembered, not written, until the next ordinary character arrives. So
    // "a\r\n\r\nb" gives "a b", and a break at the end leaves nothing.
    bool afterBreak = false;
    for (QChar c : text) {
        if (isTypedBreak(c)) {
            afterBreak = true;
            continue;
        }
        if (afterBreak && !stored.isEmpty() && !stored.endsWith(QLatin1Char(' ')) &&
            c != QLatin1Char(' '))
            stored += QLatin1Char(' ');
        afterBreak = false;
        stored += c;
    }
    return stored;
}

} // namespace norvix::registering
