/*
 * Pads, quotes and flattens cell texts for line-based formats. The work is done by functions that
 * append to a caller's string, and the variants that return a string wrap them around an empty
 * result. Two quoting rules share one routine for doubling quotes and differ in what makes them
 * enclose a text.
 */
#include "TextFunctions.h"

#include <algorithm>

namespace norvix::exporting {

namespace {

// Grows the string once and fills the new part in place. Neither count may be negative, and the
// text must not be a view into `out`, whose buffer the resize can move.
void appendPadded(QString& out, QStringView text, qsizetype before, qsizetype after) {
    const qsizetype at = out.size();
    out.resize(at + before + text.size() + after);
    QChar* to = out.data() + at;
    std::fill_n(to, before, QChar(u' '));
    std::copy_n(text.data(), text.size(), to + before);
    std::fill_n(to + before + text.size(), after, QChar(u' '));
}

QString padded(QStringView text, void (*append)(QString&, QStringView, qsizetype),
               qsizetype width) {
    QString result;
    append(result, text, width);
    return result;
}

bool needsQuotes(QStringView text) {
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code == u' ' || code == u',' || code == u'\r' || code == u'\n' || code == u'"')
            return true;
    }
    return false;
}

bool isBlank(QChar character) {
    return character == u' ' || character == u'\t';
}

// Copies up to and including each quote, then adds a second one: a"b becomes a""b. `enclosed` is
// false only for text without a quote, because needsQuotes asks for enclosing when it finds one.
void appendQuoted(QString& out, QStringView text, bool enclosed) {
    if (enclosed)
        out += u'"';
    qsizetype start = 0;
    for (qsizetype quote = text.indexOf(u'"'); quote >= 0; quote = text.indexOf(u'"', start)) {
        out += text.mid(start, quote + 1 - start);
        out += u'"';
        start = quote + 1;
    }
    out += text.mid(start);
    if (enclosed)
        out += u'"';
}

} // namespace

void AppendPadRight(QString& out, QStringView text, qsizetype width) {
    appendPadded(out, text, 0, qMax<qsizetype>(0, width - text.size()));
}

void AppendPadLeft(QString& out, QStringView text, qsizetype width) {
    appendPadded(out, text, qMax<qsizetype>(0, width - text.size()), 0);
}

void AppendPadCenter(QString& out, QStringView text, qsizetype width) {
    const qsizetype length = text.size();
    if (length >= width) {
        out += text;
        return;
    }
    // Each half is rounded by itself, so the side of an odd space depends on the lengths: 4
    // characters in 7 get 2 before and 1 after, while 3 in 8 get 2 before and 3 after.
    const qsizetype after = width / 2 - length / 2;
    appendPadded(out, text, width - length - after, after);
}

QString PadRight(QStringView text, qsizetype width) {
    return padded(text, AppendPadRight, width);
}

QString PadLeft(QStringView text, qsizetype width) {
    return padded(text, AppendPadLeft, width);
}

QString PadCenter(QStringView text, qsizetype width) {
    return padded(text, AppendPadCenter, width);
}

QString RepeatChar(QChar character, qsizetype count) {
    return count > 0 ? QString(count, character) : QString();
}

void AppendQuoteText(QString& out, QStringView text, bool always) {
    appendQuoted(out, text, always || needsQuotes(text));
}

void AppendDelimitedField(QString& out, QStringView text, QChar separator) {
    // Only a blank at either end counts here, unlike in needsQuotes, where a space anywhere does.
    // The emptiness test must come first, as an empty view has no front or back.
    bool enclosed = !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
    for (qsizetype i = 0; i < text.size() && !enclosed; ++i) {
        const QChar c = text[i];
        enclosed = c == separator || c == u'"' || c == u'\r' || c == u'\n';
    }
    if (!enclosed) {
        out += text;
        return;
    }
    appendQuoted(out, text, true);
}

bool HasLineBreak(QStringView text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

void AppendOnOneLine(QString& out, QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            out += c;
            continue;
        }
        out += u' ';
        // Skips the LF of a CR LF pair so that the pair gives one blank, not two.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
}

QString QuoteText(QStringView text, bool always) {
    QString result;
    AppendQuoteText(result, text, always);
    return result;
}

} // namespace norvix::exporting
