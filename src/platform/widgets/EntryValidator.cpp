/*
 * Checks a text and rewrites it in place in one pass, so the caller gets the changed characters
 * back through the same string.
 */
#include "EntryValidator.h"

#include "platform/CodePage.h"

namespace norvix::platform {

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c == QChar::LineSeparator;
}

EntryValidator::EntryValidator(bool capitals, QObject* parent)
    : QValidator(parent)
    , capitals_(capitals) {}

QValidator::State EntryValidator::validate(QString& input, int&) const {
    for (QChar& c : input) {
        if (isLineBreak(c))
            c = QLatin1Char(' ');
        // Comes after the line break has become a blank, so a pasted paragraph separator is not
        // refused for its own code.
        if (!norvix::platform::codepage::canEncode(c))
            return Invalid;
        if (capitals_) {
            const QChar upper = c.toUpper();
            if (norvix::platform::codepage::canEncode(upper))
                c = upper;
        }
    }
    return Acceptable;
}

} // namespace norvix::platform
