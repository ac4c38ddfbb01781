/*
 * Converts between one field's bytes in a record and text, numbers and dates. The record pointer
 * is that of the whole record, and the field's offset and length are taken as they are. Reading
 * starts from rawValue() or parseDate(), and displayText() and appendDisplayUtf8() give the same
 * text by two routes. Writing enters through writeText(), writeNumber() or writeDate(), which pass
 * a value on to each other according to the column's type. Blanks stand for null. A value that is
 * refused throws StoreError before any byte of the record has changed.
 */
#include "FieldCodec.h"

#include "StoreError.h"
#include "platform/CodePage.h"
#include "platform/DateFormat.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace norvix::store::fieldcodec {

namespace {

// Zero bytes count as blanks too, so a field filled with them reads as null.
bool isPad(char c) {
    return c == ' ' || c == '\0';
}

// The number's text within the field: right-aligned by dBase, so blanks lie on both sides.
QByteArrayView numberText(const FieldDescriptor& field, const char* record) {
    // Trailing blanks are already gone here, so only the leading ones are left to skip. A field of
    // blanks gives an empty view. The view points into the record and is valid only as long as the
    // record is.
    QByteArrayView text = rawValue(field, record);
    qsizetype start = 0;
    while (start < text.size() && isPad(text[start]))
        ++start;
    text = text.sliced(start);
    // std::from_chars does not accept a leading plus, so it is dropped here: "+5" reads as 5.
    if (!text.isEmpty() && text[0] == '+')
        text = text.sliced(1);
    return text;
}

// Independent of the locale: the decimal sign is a point. The whole text must be used up, so "12a"
// and "12,5" are no numbers, and neither is an empty text.
std::optional<double> parseNumber(QByteArrayView text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.isEmpty())
        return std::nullopt;
    return value;
}

// Digits as dBase writes them for a whole number: already the display text.
bool isPlainWholeNumber(QByteArrayView text) {
    const qsizetype start = text.startsWith('-') ? 1 : 0;
    // Refuses an empty text, a lone minus and leading zeros: "0" passes, while "007" and "-05" do
    // not and go through a real conversion, which shows 7 and -5.
    if (text.size() == start || (text[start] == '0' && text.size() > start + 1))
        return false;
    // Minus zero has no leading zero to catch it above, and it must be shown as 0.
    if (start == 1 && text == "-0")
        return false;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// A value as it appears inside a message: long texts are cut so that the message stays short.
QString shown(QStringView value) {
    constexpr qsizetype most = 40;
    if (value.size() <= most)
        return value.toString();
    return value.first(most).toString() + QStringLiteral("...");
}

// Does not return, so code after a failed check can rely on what was checked, such as an optional
// that holds a value.
[[noreturn]] void refuse(const QString& message) {
    throw StoreError(message);
}

[[noreturn]] void wrongKind(const FieldDescriptor& field, QStringView value, const char* kind) {
    refuse(QStringLiteral("Valoarea \"%1\" nu poate fi scrisa in coloana %2, care primeste %3.")
               .arg(shown(value), field.name, QLatin1String(kind)));
}

// The words complete the sentence of wrongKind(), which says what the column accepts.
const char* kindOf(const FieldDescriptor& field) {
    switch (field.type) {
    case FieldType::Character:
        return "text";
    case FieldType::Numeric:
    case FieldType::Float:
        return "numere";
    case FieldType::Date:
        return "date calendaristice";
    case FieldType::Logical:
        return "valori logice";
    }
    return "";
}

// The size must not exceed the field's length: a negative pad would turn into a huge count for
// memset. writeText() and writeNumber() check this before they call. With length 8, "5.00" on the
// right is written as four blanks and the four characters.
void putPadded(const FieldDescriptor& field, const char* bytes, qsizetype size, char* record,
               bool rightAligned) {
    char* out = record + field.offset;
    const qsizetype pad = field.length - size;
    if (rightAligned) {
        std::memset(out, ' ', size_t(pad));
        std::memcpy(out + pad, bytes, size_t(size));
    } else {
        std::memcpy(out, bytes, size_t(size));
        std::memset(out + size, ' ', size_t(pad));
    }
}

// YYYYMMDD, checked without building a QDate: this runs for every date of a sorted column.
bool parseDate(const char* p, int& year, int& month, int& day) {
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        // A blank or partly filled date fails at its first character that is no digit, so a null
        // date needs no test of its own.
        if (p[i] < '0' || p[i] > '9')
            return false;
        digits[i] = p[i] - '0';
    }
    year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    month = digits[4] * 10 + digits[5];
    day = digits[6] * 10 + digits[7];
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years and 1900 is not, so 20240229 passes and 19000229 does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= monthDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The program's date format as a list of parts, so that a date's display text is assembled
// from its digits: QDate::toString reads the format anew for every date, which is the bulk of
// the cost when a whole column is shown or sorted. Formats with names of days or months fall
// back to it.
class DatePattern {
public:
    // Splits the format into runs of one repeated character: "dd.MM.yyyy" becomes a two-digit day,
    // a point, a two-digit month, a point and the year. A part it does not know, such as "ddd",
    // "yy" or quoted text, ends the work early, and text() then ignores the parts found so far.
    DatePattern() {
        const QString format = platform::dates::format();
        for (qsizetype i = 0; i < format.size();) {
            const QChar c = format[i];
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run] == c)
                ++run;
            if (c == u'd' && run <= 2)
                parts_.push_back(Part{run == 2 ? Part::Day2 : Part::Day, {}});
            else if (c == u'M' && run <= 2)
                parts_.push_back(Part{run == 2 ? Part::Month2 : Part::Month, {}});
            else if (c == u'y' && run == 4)
                parts_.push_back(Part{Part::Year, {}});
            else if (c.isLetter() || c == u'\'')
                return; // usable_ stays false
            else if (run <= 8)
                parts_.push_back(Part{Part::Literal, format.sliced(i, run)});
            else
                return;
            i += run;
        }
        // Set only after the whole format was understood, since a partial list would give a
        // shortened date.
        usable_ = true;
    }

    // For "d/M/yyyy" the date 5 March 2024 gives 5/3/2024, and for "dd.MM.yyyy" it gives
    // 05.03.2024. The numbers must form a real date, which parseDate() has made sure of.
    QString text(int year, int month, int day) const {
        if (!usable_)
            return platform::dates::toText(QDate(year, month, day));
        char16_t out[64];
        qsizetype size = 0;
        // Writes a value from 0 to 99. A year goes through it in two padded halves, so 987 becomes
        // 09 and 87.
        const auto two = [&](int value, bool pad) {
            if (pad || value >= 10)
                out[size++] = char16_t(u'0' + value / 10);
            out[size++] = char16_t(u'0' + value % 10);
        };
        for (const Part& part : parts_) {
            switch (part.kind) {
            case Part::Day:
            case Part::Day2:
                two(day, part.kind == Part::Day2);
                break;
            case Part::Month:
            case Part::Month2:
                two(month, part.kind == Part::Month2);
                break;
            case Part::Year:
                two(year / 100, true);
                two(year % 100, true);
                break;
            case Part::Literal:
                for (QChar c : part.literal)
                    if (size < qsizetype(std::size(out)))
                        out[size++] = c.unicode();
                break;
            }
        }
        return QString(reinterpret_cast<const QChar*>(out), size);
    }

private:
    struct Part {
        enum Kind { Day, Day2, Month, Month2, Year, Literal } kind;
        QString literal;
    };
    std::vector<Part> parts_;
    bool usable_ = false;
};

QString numberAsText(double value) {
    // Whole numbers below 1e15 fit qint64 with room to spare, and the conversion also turns minus
    // zero into 0. Other values get the fewest digits that read back as the same number, without
    // an exponent.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QByteArrayView rawValue(const FieldDescriptor& field, const char* record) {
    const char* begin = record + field.offset;
    qsizetype size = field.length;
    // Long fields are mostly blanks (remarks, addresses): eight at a time first.
    constexpr std::uint64_t blanks = 0x2020202020202020ULL;
    // Works from the end of the field towards its start. For "Ana" in a field of 20 it drops 8
    // blanks twice, leaving 4 bytes, and the loop after it drops the last one. Only full words of
    // blanks go this way; zero bytes are left to that loop.
    for (std::uint64_t word; size >= 8; size -= 8) {
        // Copied rather than read through a pointer, because a field may start at any address. The
        // byte order does not matter, since the 8 bytes compared are all alike.
        std::memcpy(&word, begin + size - 8, 8);
        if (word != blanks)
            break;
    }
    while (size > 0 && isPad(begin[size - 1]))
        --size;
    return QByteArrayView(begin, size);
}

// Looks only for content, not for a valid value: a numeric field holding letters is not null,
// though number() returns nothing for it.
bool isNull(const FieldDescriptor& field, const char* record) {
    return rawValue(field, record).isEmpty();
}

QString displayText(const FieldDescriptor& field, const char* record) {
    switch (field.type) {
    case FieldType::Character:
        return platform::codepage::decode(rawValue(field, record));
    case FieldType::Numeric:
    case FieldType::Float: {
        const QByteArrayView text = numberText(field, record);
        if (text.isEmpty())
            return {};
        // The usual case returns the stored digits without a conversion. A column with decimals
        // cannot use it, because a stored "5" has to be shown as 5.00 when there are two of them.
        if (isPlainWholeNumber(text) && field.decimals == 0)
            return QString::fromLatin1(text);
        const std::optional<double> value = parseNumber(text);
        if (!value)
            return platform::codepage::decode(
                text); // what another program left there, as it stands
        if (field.decimals > 0)
            return QString::number(*value, 'f', field.decimals);
        // The column declares no decimals, but the record may still hold some: a stored "12.5" is
        // shown as 12.5 and not rounded.
        return numberAsText(*value);
    }
    case FieldType::Date: {
        // Built at the first date shown and kept for the life of the process, so the format is
        // read once. The initialization of a local static is safe when several threads arrive
        // together.
        static const DatePattern pattern;
        int year = 0, month = 0, day = 0;
        // A date that does not parse is shown as empty, the same as a null one.
        if (field.length != 8 || !parseDate(record + field.offset, year, month, day))
            return {};
        return pattern.text(year, month, day);
    }
    case FieldType::Logical:
        switch (record[field.offset]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return QStringLiteral("T");
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return QStringLiteral("F");
        default:
            return {};
        }
    }
    return {};
}

// Must give the same text as displayText(), only without building a QString where that can be
// avoided. It appends to `out` and keeps what is already there, so a caller can collect many
// values in one string.
void appendDisplayUtf8(const FieldDescriptor& field, const char* record, std::string& out) {
    switch (field.type) {
    case FieldType::Character:
        platform::codepage::appendUtf8(rawValue(field, record), out);
        return;
    case FieldType::Numeric:
    case FieldType::Float:
        // Digits and a minus are the same bytes in UTF-8, so the stored text is copied as it
        // stands. An empty number appends nothing.
        if (const QByteArrayView text = numberText(field, record);
            text.isEmpty() || (isPlainWholeNumber(text) && field.decimals == 0)) {
            out.append(text.data(), size_t(text.size()));
            return;
        }
        break;
    case FieldType::Date:
    case FieldType::Logical:
        break;
    }
    const QString text = displayText(field, record);
    // Numbers, logical values and most dates are plain ASCII and are copied character by
    // character. Only other text, such as a month's name with accents, needs the conversion.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        for (const QChar c : text)
            out.push_back(char(c.unicode()));
    } else {
        out += text.toStdString();
    }
}

// Accepts exactly the dates that displayText() shows, since both use the same length test and
// parseDate().
std::optional<QDate> date(const FieldDescriptor& field, const char* record) {
    int year = 0, month = 0, day = 0;
    if (field.length != 8 || !parseDate(record + field.offset, year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

// Returns nothing both for a blank field and for text that is no number. Callers that must tell
// these apart can ask isNull().
std::optional<double> number(const FieldDescriptor& field, const char* record) {
    return parseNumber(numberText(field, record));
}

void writeNull(const FieldDescriptor& field, char* record) {
    std::memset(record + field.offset, ' ', size_t(field.length));
}

void writeText(const FieldDescriptor& field, QStringView text, char* record) {
    switch (field.type) {
    case FieldType::Character: {
        // Checked before the length, so that the encoding below cannot lose or replace a
        // character. A negative result means that the whole text can be stored.
        const qsizetype bad = platform::codepage::firstUnencodable(text);
        if (bad >= 0) {
            // A character beyond U+FFFF takes two QChars. Both are needed to show it and to give
            // its code: U+1F600 and not the half U+D83D.
            const bool pair = text[bad].isHighSurrogate() && bad + 1 < text.size();
            const QStringView character = text.sliced(bad, pair ? 2 : 1);
            const char32_t code = pair ? QChar::surrogateToUcs4(text[bad], text[bad + 1])
                                       : char32_t(text[bad].unicode());
            refuse(QStringLiteral("Valoarea \"%1\" a coloanei %2 contine caracterul \"%3\" "
                                  "(U+%4), pe care tabela nu il poate pastra.")
                       .arg(shown(text), field.name, character.toString(),
                            QString::number(code, 16).toUpper().rightJustified(4, u'0')));
        }
        // Windows-1250 gives one byte for each character.
        if (text.size() > field.length)
            refuse(QStringLiteral("Valoarea \"%1\" este prea lunga pentru coloana %2: are %3 "
                                  "caractere, incap cel mult %4.")
                       .arg(shown(text), field.name)
                       .arg(text.size())
                       .arg(field.length));
        const QByteArray bytes = platform::codepage::encode(text);
        putPadded(field, bytes.constData(), bytes.size(), record, false);
        return;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        const QString trimmed = text.trimmed().toString();
        if (trimmed.isEmpty())
            return writeNull(field, record);
        // A typed plus is accepted here as it is when reading, and removed for the same reason.
        const QByteArray latin = trimmed.toLatin1();
        const std::optional<double> value =
            parseNumber(latin.startsWith('+') ? QByteArrayView(latin).sliced(1) : latin);
        if (!value)
            refuse(QStringLiteral("Valoarea \"%1\" a coloanei %2 nu este un numar.")
                       .arg(shown(text), field.name));
        // Goes through writeNumber() rather than storing the typed text, so that rounding, the
        // fixed decimals and the length check apply to typed values too: "5" in a column with two
        // decimals is stored as "5.00".
        return writeNumber(field, *value, record);
    }
    case FieldType::Date: {
        if (text.trimmed().isEmpty())
            return writeNull(field, record);
        // Typed dates follow the program's date format, while the record holds YYYYMMDD.
        // writeDate() makes the change.
        const QDate value = platform::dates::fromText(text.toString());
        if (!value.isValid())
            refuse(QStringLiteral("Valoarea \"%1\" a coloanei %2 nu este o data in formatul %3.")
                       .arg(shown(text), field.name, platform::dates::format()));
        return writeDate(field, value, record);
    }
    case FieldType::Logical: {
        const QString value = text.trimmed().toString().toUpper();
        if (value.isEmpty())
            return writeNull(field, record);
        if (value == u"T" || value == u"Y" || value == u"F" || value == u"N") {
            // Y and N are accepted as input but stored as T and F, so a value written here has one
            // form. Reading accepts all four letters, in either case.
            record[field.offset] = value == u"T" || value == u"Y" ? 'T' : 'F';
            return;
        }
        wrongKind(field, text, kindOf(field));
    }
    }
}

void writeNumber(const FieldDescriptor& field, double value, char* record) {
    switch (field.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        // Typed words such as "inf" and "nan" pass std::from_chars as numbers and are stopped
        // here.
        if (!std::isfinite(value))
            refuse(QStringLiteral("Coloana %1 nu poate primi valoarea %2.")
                       .arg(field.name, QString::number(value)));
        // Halves round away from zero, as dBase rounds, not to the even digit as printf does.
        const double scale = std::pow(10.0, field.decimals);
        // With two decimals 0.125 becomes 12.5, rounds to 13 and is stored as 0.13, where printf
        // alone would give 0.12. Larger products skip the step and leave the rounding to printf.
        if (std::fabs(value * scale) < 9007199254740992.0) // 2^53: the product is still exact
            value = std::round(value * scale) / scale;
        char buffer[400];
        int size = std::snprintf(buffer, sizeof buffer, "%.*f", field.decimals, value);
        // A negative value that rounds to zero is stored as zero.
        if (buffer[0] == '-' && std::strspn(buffer + 1, "0.") == size_t(size - 1)) {
            // Moves the closing zero byte along with the digits: "-0.00" has size 5, and the 5
            // bytes after the minus are "0.00" and its terminator.
            std::memmove(buffer, buffer + 1, size_t(size));
            --size;
        }
        // Counts the minus, the point and the decimals as well: -123.45 needs a length of 7. A
        // number that is too long is refused and never cut, since missing digits would make it
        // another number.
        if (size > field.length)
            refuse(QStringLiteral("Numarul %1 nu incape in coloana %2: are %3 caractere, incap "
                                  "cel mult %4.")
                       .arg(QLatin1String(buffer, size), field.name)
                       .arg(size)
                       .arg(field.length));
        putPadded(field, buffer, size, record, true);
        return;
    }
    // A text column gets the shortest form of the number, aligned to the left, and writeText()
    // checks that it fits.
    case FieldType::Character:
        return writeText(field, numberAsText(value), record);
    case FieldType::Date:
    case FieldType::Logical:
        wrongKind(field, numberAsText(value), kindOf(field));
    }
}

void writeDate(const FieldDescriptor& field, QDate value, char* record) {
    switch (field.type) {
    case FieldType::Date: {
        // An invalid QDate stands for no date and is stored as blanks.
        if (!value.isValid())
            return writeNull(field, record);
        // Outside these years the text would not be eight digits, and parseDate() could not read
        // it back.
        if (value.year() < 1 || value.year() > 9999)
            refuse(QStringLiteral("Data %1 nu poate fi scrisa in coloana %2: anul trebuie sa "
                                  "fie intre 1 si 9999.")
                       .arg(value.toString(Qt::ISODate), field.name));
        char buffer[9];
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", value.year(), value.month(),
                      value.day());
        // Copies the eight digits without the terminator, which would overwrite the first byte of
        // the next field. Year 987 is padded to 0987.
        std::memcpy(record + field.offset, buffer, 8);
        return;
    }
    case FieldType::Character:
        return writeText(field, platform::dates::toText(value), record);
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Logical:
        wrongKind(field, platform::dates::toText(value), kindOf(field));
    }
}

} // namespace norvix::store::fieldcodec
