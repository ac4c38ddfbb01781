#include "EntryText.h"

namespace norvix::population {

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
    for (qsizetype at = collapsed.indexOf(two); at >= 0; at = collapsed.indexOf(two, at))
        collapsed.remove(at, 1);
    return collapsed;
}

QString memoText(QString text) {
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    text.remove(QChar::LineSeparator);
    text.remove(QChar::ParagraphSeparator);
    return text;
}

} // namespace norvix::population
