/*
 * Converts between program values and the text forms of an XLSX workbook: cell references, date
 * serials, header and footer codes, and inline strings. Rows and columns are counted from 0 in the
 * program and from 1 in references. DateReader works out the layout of the date format once, so
 * that read can pick digits by position and turn to the general parser only when a text does not
 * fit. Inline text is written straight as UTF-8 XML, split into runs where its own characters
 * would look like an escape.
 */
#include "XlsxText.h"

#include "platform/DateFormat.h"

#include <cstdio>

namespace norvix::exporting::xlsx {

// Letters work as digits 1 to 26 without a zero, hence the n - 1 in both steps. Column 27 starts
// as n = 28, giving B, then n = 1, giving A: "AB". A negative column gives an empty string.
std::string columnLetters(int column) {
    std::string letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

// Reads capitals followed by digits, so "AB12" gives row 11 and column 27; lower case and $ signs
// are refused. The outputs are set only on success.
bool parseCellReference(std::string_view reference, int& row, int& column) {
    size_t at = 0;
    long long letters = 0;
    for (; at < reference.size() && reference[at] >= 'A' && reference[at] <= 'Z'; ++at) {
        letters = letters * 26 + (reference[at] - 'A' + 1);
        // Checking the sheet's limits inside the loops, 16384 columns here and 1048576 rows below,
        // also keeps a long input from overflowing the number.
        if (letters > 16384)
            return false;
    }
    const size_t digitsFrom = at;
    long long number = 0;
    for (; at < reference.size() && reference[at] >= '0' && reference[at] <= '9'; ++at) {
        number = number * 10 + (reference[at] - '0');
        if (number > 1048576)
            return false;
    }
    if (digitsFrom == 0 || at == digitsFrom || at != reference.size() || number == 0)
        return false;
    row = int(number - 1);
    column = int(letters - 1);
    return true;
}

// Days since 30 December 1899, so 1 March 1900 is 61. Earlier dates are refused because
// spreadsheets count a 29 February 1900 that never was, which shifts the numbers before it. The 0
// returned for a refused date cannot be mistaken for a serial given here.
int dateSerial(QDate date) {
    static const qint64 dayZero = QDate(1899, 12, 30).toJulianDay();
    if (!date.isValid() || date < QDate(1900, 3, 1) || date.year() > 9999)
        return 0;
    return int(date.toJulianDay() - dayZero);
}

// The format's quick form: "dd", "MM" and "yyyy" once each, parted by single characters that
// are neither letters nor digits, as in dd.MM.yyyy or yyyy-MM-dd.
DateReader::DateReader()
    : format_(platform::dates::format()) {
    // Two, two and four characters for the fields plus two separators make ten. The members are
    // set only at the end, once the whole format has fitted; read takes a length_ of 0 as having
    // no quick form.
    if (format_.size() != 10)
        return;
    qsizetype day = -1, month = -1, year = -1;
    for (qsizetype at = 0; at < format_.size();) {
        const QStringView rest = QStringView(format_).mid(at);
        if (rest.startsWith(u"dd") && day < 0) {
            day = at;
            at += 2;
        } else if (rest.startsWith(u"MM") && month < 0) {
            month = at;
            at += 2;
        } else if (rest.startsWith(u"yyyy") && year < 0) {
            year = at;
            at += 4;
        } else if (!format_[at].isLetterOrNumber() && format_[at] != u'\'' &&
                   (at + 1 >= format_.size() || format_[at + 1].isLetter())) {
            ++at;
        } else {
            return;
        }
    }
    if (day < 0 || month < 0 || year < 0)
        return;
    length_ = format_.size();
    day_ = day;
    month_ = month;
    year_ = year;
}

// With dd.MM.yyyy the fields start at 0, 3 and 6, so "05.03.2024" is read without the general
// parser. A different length, separator, non-digit or impossible date such as 31.02.2024 goes to
// that parser instead.
QDate DateReader::read(const QString& text) const {
    if (length_ == 0 || text.size() != length_)
        return platform::dates::fromText(text);
    const auto digits = [&](qsizetype from, int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = text[from + i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    for (qsizetype at = 0; at < length_; ++at) {
        const bool field = (at >= day_ && at < day_ + 2) || (at >= month_ && at < month_ + 2) ||
                           (at >= year_ && at < year_ + 4);
        if (!field && text[at] != format_[at])
            return platform::dates::fromText(text);
    }
    const int day = digits(day_, 2), month = digits(month_, 2), year = digits(year_, 4);
    const QDate date(year, month, day);
    if (day < 0 || month < 0 || year < 0 || !date.isValid())
        return platform::dates::fromText(text);
    return date;
}

// A text that names no section is put in the centre: "Total" becomes "&CTotal".
QString sectionedHeaderFooter(const QString& text) {
    for (const char* section : {"&L", "&C", "&R"})
        if (text.contains(QLatin1String(section), Qt::CaseInsensitive))
            return text;
    return QStringLiteral("&C") + text;
}

namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Whether an escape _xHHHH_ starts at `at`: readers turn one into its character, so a text
// that holds one literally has its underscore escaped.
bool escapeStarts(const char16_t* chars, qsizetype length, qsizetype at) {
    // The caller has already found the underscore at `at`. The length test comes first because the
    // later ones read up to six characters ahead.
    if (at + 7 > length || chars[at + 1] != u'x' || chars[at + 6] != u'_')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i)
        if (!isHexDigit(chars[i]))
            return false;
    return true;
}

// One `<t>` element of `text`, in which no escape starts.
void appendTextElement(std::string& to, QStringView text) {
    const char16_t* chars = text.utf16();
    const qsizetype length = text.size();
    // XML readers may drop blanks at the ends of a text unless told to preserve them.
    const bool keepBlanks = length > 0 && (isBlank(chars[0]) || isBlank(chars[length - 1]));
    to += keepBlanks ? "<t xml:space=\"preserve\">" : "<t>";
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != u'&' && c != u'<' && c != u'>') {
                to.push_back(char(c));
                continue;
            }
            switch (c) {
            case u'&':
                to += "&amp;";
                break;
            case u'<':
                to += "&lt;";
                break;
            case u'>':
                to += "&gt;";
                break;
            case u'\t':
            case u'\n':
                to.push_back(char(c));
                break;
            case u'\r':
                // XML holds a carriage return as a character reference, which every reader
                // takes back; some do not read the format's own _x000D_.
                to += "&#13;";
                break;
            default: {
                // Control characters that XML 1.0 does not allow take the form _x000B_: seven
                // characters and the terminating zero fill the buffer exactly.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "_x%04X_", unsigned(c));
                to += escaped;
            }
            }
            continue;
        }
        char32_t code = c;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 &&
            chars[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i passes over the second half, which would otherwise be written again
            // as U+FFFD.
            code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            code = 0xFFFD; // half a pair is no character
        }
        // Encodes as UTF-8 in two, three or four bytes; U+0103 becomes C4 83.
        if (code < 0x800) {
            to.push_back(char(0xC0 | (code >> 6)));
            to.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            to.push_back(char(0xE0 | (code >> 12)));
            to.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            to.push_back(char(0x80 | (code & 0x3F)));
        } else {
            to.push_back(char(0xF0 | (code >> 18)));
            to.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            to.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            to.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    to += "</t>";
}

} // namespace

void appendInlineText(std::string& to, QStringView text) {
    const char16_t* chars = text.utf16();
    const qsizetype length = text.size();
    qsizetype escape = text.indexOf(u'_');
    while (escape >= 0 && !escapeStarts(chars, length, escape))
        escape = text.indexOf(u'_', escape + 1);
    // The usual case: no escape occurs in the text, and one element without runs is enough.
    if (escape < 0) {
        appendTextElement(to, text);
        return;
    }
    // A text that holds an escape literally is written in runs parted just after the escape's
    // underscore, so that no run holds an escape. Readers that read escapes take the format's
    // own _x005F_ back, but others show it as it stands; every reader joins the runs.
    qsizetype from = 0;
    // "a_x0041_b" becomes the runs "a_" and "x0041_b". The search resumes right after the
    // underscore, so an escape that shares its first underscore with the end of the one before is
    // split as well.
    for (; escape >= 0; escape = text.indexOf(u'_', escape + 1)) {
        if (!escapeStarts(chars, length, escape))
            continue;
        to += "<r>";
        appendTextElement(to, text.mid(from, escape + 1 - from));
        to += "</r>";
        from = escape + 1;
    }
    // The last run is never empty, as at least the six characters after the escape's first
    // underscore remain.
    to += "<r>";
    appendTextElement(to, text.mid(from));
    to += "</r>";
}

} // namespace norvix::exporting::xlsx
