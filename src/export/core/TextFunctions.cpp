#include "TextFunctions.h"

namespace norvix::exporting {

namespace {

QString padded(QStringView text, qsizetype before, qsizetype after) {
    QString result;
    result.reserve(before + text.size() + after);
    result.fill(u' ', before);
    result.append(text);
    result.append(QString(after, u' '));
    return result;
}

bool needsQuotes(QStringView text) {
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code == u' ' || code == u',' || code == u'\r' || code == u'\n')
            return true;
    }
    return false;
}

} // namespace

QString PadRight(QStringView text, qsizetype width) {
    return padded(text, 0, qMax<qsizetype>(0, width - text.size()));
}

QString PadLeft(QStringView text, qsizetype width) {
    return padded(text, qMax<qsizetype>(0, width - text.size()), 0);
}

QString PadCenter(QStringView text, qsizetype width) {
    const qsizetype length = text.size();
    if (length >= width)
        return text.toString();
    const qsizetype after = width / 2 - length / 2;
    return padded(text, width - length - after, after);
}

QString RepeatChar(QChar character, qsizetype count) {
    return count > 0 ? QString(count, character) : QString();
}

QString QuoteText(QStringView text, bool always) {
    QString result;
    result.reserve(text.size() + 2);
    for (const QChar character : text) {
        result.append(character);
        if (character == u'"')
            result.append(character);
    }
    if (always || needsQuotes(result)) {
        result.prepend(u'"');
        result.append(u'"');
    }
    return result;
}

} // namespace norvix::exporting
