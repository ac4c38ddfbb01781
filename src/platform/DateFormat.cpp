/*
 * Takes one date pattern from the system's locale and uses it both to write and to read dates.
 */
#include "DateFormat.h"

#include <QLocale>
#include <QRegularExpression>

namespace norvix::platform::dates {

namespace {

QString computeFormat() {
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QStringLiteral("dd.MM.yyyy");
    QString pattern = system.dateFormat(QLocale::ShortFormat);
    // Widen any year of fewer than four digits to four.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,3}(?!y)"));
    // "dd.MM.yy" becomes "dd.MM.yyyy"; the lookarounds keep an existing "yyyy" from matching.
    pattern.replace(shortYear, QStringLiteral("yyyy"));
    return pattern;
}

} // namespace

QString format() {
    // Computed at the first call, so a later change of locale has no effect.
    static const QString pattern = computeFormat();
    return pattern;
}

QString toText(QDate date) {
    return date.isValid() ? date.toString(format()) : QString();
}

QDate fromText(const QString& text) {
    return QDate::fromString(text.trimmed(), format());
}

} // namespace norvix::platform::dates
