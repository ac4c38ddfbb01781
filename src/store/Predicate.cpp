/*
 * Turns filter text and single comparisons into terms, and tests rows against them. parseFilter()
 * splits the text into field, operator and literal; compileFilter() finds each field and has
 * compareTerm() choose how the value is compared; the resulting Predicate joins its terms by AND.
 * matches() tests one raw record, while evaluate() narrows a byte per row over columns held in
 * memory, using their keys where it can and termMatches() for the rest. Both ways must give the
 * same answer, so a rule changed in termMatches() has to be changed in evaluateOnColumn() as well.
 */
#include "Predicate.h"

#include "ParameterValue.h"
#include "StoreError.h"
#include "platform/CodePage.h"
#include "platform/DateFormat.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace norvix::store {

namespace {

// Counts the bytes up to the last one that is neither a blank nor a NUL: a field of six bytes
// holding ION and three blanks gives 3, an empty one gives 0.
int trimmedLength(const char* bytes, int length) {
    while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == '\0'))
        --length;
    return length;
}

// Bytes compare as unsigned numbers, not by the rules of a language. When one value begins with
// the other, the shorter sorts first: ANA comes before ANAB.
int compareBytes(const char* a, int aLength, const char* b, int bLength) {
    const int common = std::min(aLength, bLength);
    if (common > 0) {
        const int c = std::memcmp(a, b, size_t(common));
        if (c != 0)
            return c;
    }
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// Only the sign of `comparison` counts, so the result of memcmp can be passed as it is.
bool satisfies(int comparison, sql::Op op) {
    switch (op) {
    case sql::Op::Equal:
        return comparison == 0;
    case sql::Op::NotEqual:
        return comparison != 0;
    case sql::Op::Less:
        return comparison < 0;
    case sql::Op::LessEqual:
        return comparison <= 0;
    case sql::Op::Greater:
        return comparison > 0;
    case sql::Op::GreaterEqual:
        return comparison >= 0;
    }
    return false;
}

// `record` plus the term's offset must lead to the field. evaluate() passes a column's bytes with
// an offset of 0, so the same code serves full records and single fields.
bool termMatches(const PredicateTerm& term, const char* record) {
    const char* field = record + term.offset;
    switch (term.kind) {
    case PredicateTerm::Kind::Text:
        // Only the field is trimmed here, as compareTerm() has already taken the blanks off the
        // term; a padded ION thus equals 'ION'.
        return satisfies(compareBytes(field, trimmedLength(field, term.length),
                                      term.bytes.constData(), int(term.bytes.size())),
                         term.op);
    case PredicateTerm::Kind::TextPrefix: {
        // A prefix ending in a blank must not reach into the padding.
        const int size = int(term.bytes.size());
        // With the prefix "ION " a field holding only ION and padding matches on its bytes, but
        // its trimmed length 3 is below 4 and it is turned down; ION POP passes. The comparison
        // stays inside the field because compareTerm() makes a longer prefix a constant.
        const bool prefix =
            std::memcmp(field, term.bytes.constData(), size_t(size)) == 0 &&
            (size == 0 || term.bytes[size - 1] != ' ' || trimmedLength(field, term.length) >= size);
        return term.op == sql::Op::Equal ? prefix : !prefix;
    }
    case PredicateTerm::Kind::Number: {
        double value = 0;
        // A field that holds no number satisfies no operator, not even <>. Such rows are found by
        // comparing with NULL instead.
        if (!parseNumber(field, term.length, value))
            return false;
        return satisfies(value < term.number ? -1 : (value > term.number ? 1 : 0), term.op);
    }
    case PredicateTerm::Kind::Date:
        if (field[0] == ' ' || field[0] == '\0')
            return false;
        // Dates stand as year, month, day, so the order of their bytes is the order of time:
        // 20240131 sorts before 20240201.
        return satisfies(std::memcmp(field, term.bytes.constData(), 8), term.op);
    case PredicateTerm::Kind::Null: {
        // NULs pad as blanks do, as other programs write them: such a field shows as empty.
        const bool blank = trimmedLength(field, term.length) == 0;
        // Only = and <> get here, since compareTerm() refuses NULL with an ordering and turns an
        // ordering against an empty text into a constant.
        return term.op == sql::Op::Equal ? blank : !blank;
    }
    case PredicateTerm::Kind::Constant:
        return term.constant;
    }
    return false;
}

QString opText(sql::Op op) {
    switch (op) {
    case sql::Op::Equal:
        return QStringLiteral("=");
    case sql::Op::NotEqual:
        return QStringLiteral("<>");
    case sql::Op::Less:
        return QStringLiteral("<");
    case sql::Op::LessEqual:
        return QStringLiteral("<=");
    case sql::Op::Greater:
        return QStringLiteral(">");
    case sql::Op::GreaterEqual:
        return QStringLiteral(">=");
    }
    return {};
}

// match[i] &= test(keys[i]) for every row: on a few threads, and eight rows to a word of
// `match`, since the keystroke filter runs it over every row of the table.
template <typename Test>
void narrow(std::vector<std::uint8_t>& match, const std::uint64_t* keys, qsizetype rows,
            const Test& test) {
    std::uint8_t* m = match.data();
    // A thread writes only the bytes of its own range of rows, so `match` needs no lock.
    parallel::inParallel(size_t(rows), 32768, [&](size_t begin, size_t end) {
        size_t i = begin;
        for (; i + 8 <= end; i += 8) {
            std::uint64_t passes = 0;
            for (size_t j = 0; j < 8; ++j) {
                // Row i + j has to land on byte j of the word as it lies in memory. That is the
                // j-th lowest byte on a little-endian machine and the j-th highest on a big-endian
                // one.
                const size_t byte = std::endian::native == std::endian::little ? j : 7 - j;
                passes |= std::uint64_t(test(keys[i + j])) << (8 * byte);
            }
            std::uint64_t word;
            // Copied in and out because a range may begin at an address that is not aligned for a
            // 64-bit word. `match` holds 0 or 1 per row, and so does each byte of `passes`, so the
            // AND keeps that form.
            std::memcpy(&word, m + i, 8);
            word &= passes;
            std::memcpy(m + i, &word, 8);
        }
        // The rows left over from the groups of eight: a range of 20 takes two words and then four
        // single rows.
        for (; i < end; ++i)
            m[i] &= std::uint8_t(test(keys[i]));
    });
}

// The first byte goes to the top, so comparing two keys as unsigned integers orders them as their
// bytes would. Places past `count` or past the end take `fill`: AB with a count of 2 and blanks
// gives 0x4142202020202020.
std::uint64_t bigEndianPrefix(const QByteArray& bytes, int count, char fill) {
    std::uint64_t key = 0;
    for (int j = 0; j < 8; ++j)
        key = (key << 8) | std::uint8_t(j < count && j < bytes.size() ? bytes[j] : fill);
    return key;
}

// Decides a term of = or <> that a key decides only in part. `keyMayMatch` rules out, on its
// key alone, a value that cannot equal the term, over all rows at once; only the few rows left
// are confirmed on their own bytes, on a few threads.
template <typename KeyTest>
void confirmOnBytes(const PredicateTerm& term, const char* records, int recordLength,
                    qsizetype rows, std::vector<std::uint8_t>& match, const std::uint64_t* keys,
                    const KeyTest& keyMayMatch) {
    // The bytes are tested for equality whatever the term's operator; <> is then answered by
    // taking out the rows that turn out equal.
    PredicateTerm equalTerm = term;
    equalTerm.op = sql::Op::Equal;
    const bool equal = term.op == sql::Op::Equal;
    std::vector<std::uint8_t> candidates;
    if (!equal)
        candidates = match;
    std::vector<std::uint8_t>& left = equal ? match : candidates;
    narrow(left, keys, rows, keyMayMatch);
    parallel::inParallel(size_t(rows), 32768, [&](size_t begin, size_t end) {
        forEachMatch(left.data() + begin, qsizetype(end - begin), [&](qsizetype i) {
            // forEachMatch() is given the range's own start, so its index counts from there and
            // `begin` has to be added back.
            const size_t row = begin + size_t(i);
            const bool same = termMatches(equalTerm, records + qsizetype(row) * recordLength);
            if (equal)
                match[row] = std::uint8_t(same);
            else if (same)
                match[row] = 0;
        });
    });
}

// Decides the term on the column's keys; false when the term is of a kind the keys cannot
// decide, which leaves it to the records.
bool evaluateOnColumn(const PredicateTerm& term, const FieldColumn& column, const char* records,
                      int recordLength, qsizetype rows, std::vector<std::uint8_t>& match) {
    // Numbers are decided here only when both sides are numeric. Any other pairing, such as a test
    // for NULL on a numeric column, returns false and is left to the field's bytes.
    if (column.numeric || term.kind == PredicateTerm::Kind::Number) {
        if (!column.numeric || term.kind != PredicateTerm::Kind::Number)
            return false;
        const double* values = column.numbers.data();
        const double want = term.number;
        auto run = [&](auto compare) {
            std::uint8_t* m = match.data();
            for (qsizetype i = 0; i < rows; ++i)
                m[i] &= std::uint8_t(!std::isnan(values[i]) && compare(values[i], want));
        };
        switch (term.op) {
        case sql::Op::Equal:
            run([](double a, double b) { return a == b; });
            break;
        case sql::Op::NotEqual:
            run([](double a, double b) { return a != b; });
            break;
        case sql::Op::Less:
            run([](double a, double b) { return a < b; });
            break;
        case sql::Op::LessEqual:
            run([](double a, double b) { return a <= b; });
            break;
        case sql::Op::Greater:
            run([](double a, double b) { return a > b; });
            break;
        case sql::Op::GreaterEqual:
            run([](double a, double b) { return a >= b; });
            break;
        }
        return true;
    }
    const std::uint64_t* keys = column.keys.data();
    switch (term.kind) {
    case PredicateTerm::Kind::TextPrefix: {
        const int size = int(term.bytes.size());
        const bool equal = term.op == sql::Op::Equal;
        const int known = std::min(size, 8);
        // Keeps the key's first `known` bytes: for three of them the shift is 8 * 5 = 40 bits. An
        // empty prefix is set apart because shifting a 64-bit value by 64 is undefined; with its
        // mask of 0 every row passes = and none passes <>.
        const std::uint64_t mask = known == 0 ? 0 : ~std::uint64_t(0) << (8 * (8 - known));
        const std::uint64_t want = bigEndianPrefix(term.bytes, known, '\0') & mask;
        // Past eight bytes the key does not show the whole prefix, and a prefix ending in a blank
        // may have matched mere padding. Both cases need a look at the field itself.
        const bool confirm = size > 8 || term.bytes.endsWith(' ');
        if (!confirm) {
            narrow(match, keys, rows,
                   [=](std::uint64_t key) { return ((key & mask) == want) == equal; });
            return true;
        }
        confirmOnBytes(term, records, recordLength, rows, match, keys,
                       [=](std::uint64_t key) { return (key & mask) == want; });
        return true;
    }
    case PredicateTerm::Kind::Text: {
        // The keys settle only equality here; an ordering goes back to evaluate(), which compares
        // the trimmed bytes row by row.
        if (term.op != sql::Op::Equal && term.op != sql::Op::NotEqual)
            return false;
        // Such a text can equal no field of this width, and the test on bytes finds that by the
        // lengths.
        if (term.bytes.size() > term.length)
            return false;
        const bool equal = term.op == sql::Op::Equal;
        // Padded with blanks like a stored value, up to the column's width or eight bytes,
        // whichever is less: ION becomes ION and five blanks.
        const std::uint64_t want = bigEndianPrefix(term.bytes.leftJustified(column.length, ' '),
                                                   std::min(column.length, 8), ' ');
        // Up to eight bytes the key stands for the whole field and its answer is final. In a wider
        // column equal keys only mean that the first eight bytes agree.
        if (column.length <= 8) {
            narrow(match, keys, rows, [=](std::uint64_t key) { return (key == want) == equal; });
            return true;
        }
        confirmOnBytes(term, records, recordLength, rows, match, keys,
                       [=](std::uint64_t key) { return key == want; });
        return true;
    }
    case PredicateTerm::Kind::Date: {
        // The key stands for a full date only when the field is exactly the eight digits of one.
        if (column.length != 8)
            return false;
        const std::uint64_t want = bigEndianPrefix(term.bytes, 8, ' ');
        // A blank first byte is a null date, which satisfies nothing.
        constexpr std::uint64_t blank = std::uint64_t(' ') << 56;
        // Singles out the key's first byte, to tell a blank date before the comparison; a blank
        // key would otherwise sort below all digits and pass < and <>.
        constexpr std::uint64_t top = std::uint64_t(0xFF) << 56;
        auto run = [&](auto compare) {
            narrow(match, keys, rows,
                   [=](std::uint64_t key) { return (key & top) != blank && compare(key, want); });
        };
        switch (term.op) {
        case sql::Op::Equal:
            run([](std::uint64_t a, std::uint64_t b) { return a == b; });
            break;
        case sql::Op::NotEqual:
            run([](std::uint64_t a, std::uint64_t b) { return a != b; });
            break;
        case sql::Op::Less:
            run([](std::uint64_t a, std::uint64_t b) { return a < b; });
            break;
        case sql::Op::LessEqual:
            run([](std::uint64_t a, std::uint64_t b) { return a <= b; });
            break;
        case sql::Op::Greater:
            run([](std::uint64_t a, std::uint64_t b) { return a > b; });
            break;
        case sql::Op::GreaterEqual:
            run([](std::uint64_t a, std::uint64_t b) { return a >= b; });
            break;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Reads a number from a padded field. False for a blank field, a stray character or too many whole
// digits, and then `value` is left as it was, so callers must look at the result first.
bool parseNumber(const char* bytes, int length, double& value) {
    // Blanks pad a number, and so do the NULs of other programs, as the grid shows it.
    const auto pad = [](char c) {
        return c == ' ' || c == '\0';
    };
    int i = 0;
    while (i < length && pad(bytes[i]))
        ++i;
    if (i == length)
        return false;
    bool negative = false;
    if (bytes[i] == '-' || bytes[i] == '+') {
        negative = bytes[i] == '-';
        ++i;
    }
    // Whole digits and decimals gathered as one integer keep the division correctly rounded,
    // so that a stored 0.1 equals the literal 0.1.
    std::int64_t digits = 0;
    int decimals = 0;
    int count = 0;
    bool point = false;
    for (; i < length && !pad(bytes[i]); ++i) {
        const char c = bytes[i];
        // A second point fails this test and ends in the refusal below, so 1.2.3 is no number.
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            // Eighteen digits fit a 64-bit integer with room to spare. Decimals beyond them are
            // dropped, whole digits beyond them make the field unreadable; leading zeros count
            // too.
            if (count < 18) {
                digits = digits * 10 + (c - '0');
                if (point)
                    ++decimals;
            } else if (!point) {
                return false; // wider than any field we write
            }
            ++count;
        } else {
            return false;
        }
    }
    // A sign or a point with no digit is not taken for zero.
    if (count == 0)
        return false;
    // Only padding may follow the number, so "12 3" is refused and not read as 12.
    while (i < length)
        if (!pad(bytes[i++]))
            return false;
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    // 12.50 arrives as 1250 with two decimals and gives 1250 / 100 = 12.5. `decimals` grows only
    // with the first 18 digits, so it stays inside the table.
    value = double(digits) / powers[decimals];
    if (negative)
        value = -value;
    return true;
}

// The terms are joined by AND, and the first that fails ends the test. Without terms the record
// matches.
bool Predicate::matches(const char* record) const {
    for (const PredicateTerm& term : terms_)
        if (!termMatches(term, record))
            return false;
    return true;
}

// Starts with a 1 for each row, and a term can only turn a 1 into 0; with no terms all rows pass.
// The caller must hold a column at the offset of each term, with at least `rows` values in it.
void Predicate::evaluate(qsizetype rows, std::vector<std::uint8_t>& match,
                         const FieldColumns& columns) const {
    match.assign(size_t(rows), 1);
    for (const PredicateTerm& onRecord : terms_) {
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const FieldColumn& c) {
            return c.offset == onRecord.offset;
        });
        if (column == columns.end())
            throw std::logic_error("a filter term over a field that is not held");
        // The column's bytes are records of the one field, at offset 0.
        PredicateTerm term = onRecord;
        term.offset = 0;
        const char* records = column->bytes.data();
        const int recordLength = column->length;
        if (evaluateOnColumn(term, *column, records, recordLength, rows, match))
            continue;
        if (term.kind == PredicateTerm::Kind::TextPrefix && !term.bytes.endsWith(' ')) {
            // The keystroke filter: kept to a plain memcmp loop.
            const char* field = records;
            const char* prefix = term.bytes.constData();
            const size_t size = size_t(term.bytes.size());
            const std::uint8_t want = term.op == sql::Op::Equal ? 1 : 0;
            for (qsizetype i = 0; i < rows; ++i, field += recordLength)
                if (match[size_t(i)])
                    match[size_t(i)] = (std::memcmp(field, prefix, size) == 0) == bool(want);
            continue;
        }
        // Terms that the keys could not decide are tested on the field's bytes, only for rows that
        // earlier terms left in.
        const char* record = records;
        for (qsizetype i = 0; i < rows; ++i, record += recordLength)
            if (match[size_t(i)])
                match[size_t(i)] = termMatches(term, record);
    }
}

// Chooses the kind of comparison from the column's type and the value's kind. `table` and `at`
// serve only the error text, and `wildcard` lets a closing star mean "begins with".
PredicateTerm compareTerm(const FieldDescriptor& field, sql::Op op, const ParameterValue& value,
                          bool wildcard, const QString& table, const QString& at) {
    PredicateTerm term;
    term.op = op;
    term.offset = field.offset;
    term.length = field.length;
    // It throws on each call; the return type is there only so that branches can end in `return
    // fail(...)`.
    auto fail = [&](const QString& what) -> PredicateTerm {
        throw StoreError(sql::tableMessage(
            table, at.isEmpty() ? what + u'.' : QStringLiteral("%1, %2.").arg(what, at)));
    };

    // Handled before the column's type, since NULL means a blank field for any of them.
    if (value.kind == ParameterValue::Kind::Null) {
        if (op != sql::Op::Equal && op != sql::Op::NotEqual)
            return fail(QStringLiteral("coloana %1 nu se poate compara cu NULL prin %2")
                            .arg(field.name, opText(op)));
        term.kind = PredicateTerm::Kind::Null;
        return term;
    }

    switch (field.type) {
    case FieldType::Character:
    case FieldType::Logical: {
        QString text;
        if (value.kind == ParameterValue::Kind::Text)
            text = value.text;
        else if (value.kind == ParameterValue::Kind::Number)
            text = QString::number(value.number, 'f', -1);
        else
            text = platform::dates::toText(value.date);
        // The star counts only as the last character and only with = or <>: 'ION*' looks for
        // values beginning with ION, while under < it is an ordinary character.
        const bool prefix =
            wildcard && text.endsWith(u'*') && (op == sql::Op::Equal || op == sql::Op::NotEqual);
        if (prefix)
            text.chop(1);
        if (platform::codepage::firstUnencodable(text) >= 0) {
            // No stored value can hold such a character.
            term.kind = PredicateTerm::Kind::Constant;
            term.constant = op == sql::Op::NotEqual;
            return term;
        }
        term.bytes = platform::codepage::encode(text);
        if (prefix) {
            term.kind = PredicateTerm::Kind::TextPrefix;
            // No field can begin with more bytes than it holds: 'AB*' on a column one byte wide is
            // false for = and true for <>. This also keeps the later comparisons inside the field.
            if (term.bytes.size() > field.length) {
                term.kind = PredicateTerm::Kind::Constant;
                term.constant = op == sql::Op::NotEqual;
            }
            return term;
        }
        // Stored values lose their right-hand blanks; a literal's would never match.
        while (term.bytes.endsWith(' '))
            term.bytes.chop(1);
        term.kind = PredicateTerm::Kind::Text;
        return term;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        term.kind = PredicateTerm::Kind::Number;
        // NaN compares neither less nor greater than a stored number, so it would pass as
        // equal to every one of them: an UPDATE or DELETE would reach the whole table.
        const auto notANumber = [&](const QString& shown) {
            return fail(QStringLiteral("valoarea '%1' nu este un numar pentru coloana %2")
                            .arg(shown, field.name));
        };
        if (value.kind == ParameterValue::Kind::Number) {
            if (std::isnan(value.number))
                return notANumber(QString::number(value.number));
            term.number = value.number;
            return term;
        }
        if (value.kind == ParameterValue::Kind::Text) {
            const QString text = value.text.trimmed();
            // An empty text asks for rows without a number, so = '' finds blank fields and not
            // zeros.
            if (text.isEmpty()) {
                term.kind = PredicateTerm::Kind::Null;
                // Nothing is smaller or greater than an empty value, so the term becomes a
                // constant that no row satisfies.
                if (op != sql::Op::Equal && op != sql::Op::NotEqual)
                    term = {PredicateTerm::Kind::Constant, op, 0, 0, {}, 0, false};
                return term;
            }
            bool ok = false;
            // The decimal sign is a point whatever the system's locale, so '12,5' is refused. The
            // text nan does convert, hence the second test.
            term.number = text.toDouble(&ok);
            if (ok && !std::isnan(term.number))
                return term;
            return notANumber(value.text);
        }
        return fail(
            QStringLiteral("coloana numerica %1 nu se poate compara cu o data").arg(field.name));
    }
    case FieldType::Date: {
        QDate date;
        if (value.kind == ParameterValue::Kind::Date) {
            date = value.date;
        } else if (value.kind == ParameterValue::Kind::Text) {
            if (value.text.trimmed().isEmpty()) {
                term.kind = PredicateTerm::Kind::Null;
                if (op != sql::Op::Equal && op != sql::Op::NotEqual)
                    term = {PredicateTerm::Kind::Constant, op, 0, 0, {}, 0, false};
                return term;
            }
            date = platform::dates::fromText(value.text);
            if (!date.isValid())
                return fail(QStringLiteral("data '%1' pentru coloana %2 nu exista (se astepta "
                                           "formatul %3)")
                                .arg(value.text, field.name, platform::dates::format()));
        } else {
            return fail(QStringLiteral("coloana de tip data %1 nu se poate compara cu un numar")
                            .arg(field.name));
        }
        // Catches an invalid date passed as a value, and keeps the year to four digits, so that
        // the text below is exactly the eight bytes that are compared.
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            return fail(QStringLiteral("data pentru coloana %1 nu exista").arg(field.name));
        term.kind = PredicateTerm::Kind::Date;
        // 31 January 2024 gives 20240131, the form of the stored field.
        term.bytes = date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        return term;
    }
    }
    return term;
}

// Reads terms of the form field, operator, literal, joined by AND, in one pass with `i` as the
// place reached. Blank text gives an empty list, which lets every row through; anything else that
// does not fit throws with its place counted from 1.
QList<FilterTerm> parseFilter(const QString& text, const QString& table) {
    QList<FilterTerm> terms;
    int i = 0;
    const int n = int(text.size());
    auto fail = [&](int at, const QString& what) {
        throw StoreError(
            sql::tableMessage(table, QStringLiteral("filtrul \"%1\" nu este valid: %2, la "
                                                    "caracterul %3.")
                                         .arg(text, what)
                                         .arg(at + 1)));
    };
    auto skip = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    auto near = [&](int at) {
        return at >= n ? QStringLiteral("dar filtrul s-a terminat")
                       : QStringLiteral("langa \"%1\"").arg(text.mid(at, 12));
    };
    skip();
    if (i == n)
        return terms;
    for (;;) {
        skip();
        // Parentheses may enclose a single term only: (A=1) AND (B=2) is read, while (A=1 AND B=2)
        // fails at AND, where the closing one is expected.
        int parens = 0;
        while (i < n && text[i] == u'(') {
            ++parens;
            ++i;
            skip();
        }
        FilterTerm term;
        // Kept for compileFilter(), whose errors can then point to this term's place in the text.
        term.column = i + 1;
        const int start = i;
        while (i < n && (text[i].isLetterOrNumber() || text[i] == u'_'))
            ++i;
        if (i == start || !text[start].isLetter())
            fail(start, QStringLiteral("se astepta numele unui camp %1").arg(near(start)));
        term.field = text.mid(start, i - start).toUpper();
        skip();
        // The operators of two characters are tried first; otherwise <= would be taken as < and
        // the = left over would spoil the value.
        const QString two = text.mid(i, 2);
        if (two == QStringLiteral("<=") || two == QStringLiteral(">=") ||
            two == QStringLiteral("<>")) {
            term.op = two == QStringLiteral("<=")   ? sql::Op::LessEqual
                      : two == QStringLiteral(">=") ? sql::Op::GreaterEqual
                                                    : sql::Op::NotEqual;
            i += 2;
        } else if (i < n && (text[i] == u'=' || text[i] == u'<' || text[i] == u'>')) {
            term.op = text[i] == u'='   ? sql::Op::Equal
                      : text[i] == u'<' ? sql::Op::Less
                                        : sql::Op::Greater;
            ++i;
        } else {
            fail(i, QStringLiteral("se astepta un operator (= <> < <= > >=) %1").arg(near(i)));
        }
        skip();
        if (i < n && text[i] == u'\'') {
            // The place of the opening apostrophe is kept, so that a missing closing one is
            // reported where the text began and not at the filter's end.
            const int open = i++;
            for (;;) {
                if (i >= n)
                    fail(open, QStringLiteral("textul nu are apostroful de inchidere"));
                if (text[i] == u'\'') {
                    // Two apostrophes in a row stand for one inside the text: 'D''ANA' gives
                    // D'ANA.
                    if (i + 1 < n && text[i + 1] == u'\'') {
                        term.literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                term.literal += text[i++];
            }
        } else {
            const int startValue = i;
            if (i < n && (text[i] == u'-' || text[i] == u'+'))
                ++i;
            // Only the characters are checked here. A run such as 01.02.2024 gets through as well;
            // compileFilter() finds that it is no number and passes it on as text.
            while (i < n && (text[i].isDigit() || text[i] == u'.'))
                ++i;
            if (i == startValue)
                fail(i, QStringLiteral("se astepta o valoare intre apostrofuri %1").arg(near(i)));
            term.literal = text.mid(startValue, i - startValue);
            term.quoted = false;
        }
        skip();
        for (; parens > 0; --parens) {
            if (i >= n || text[i] != u')')
                fail(i, QStringLiteral("se astepta \")\" %1").arg(near(i)));
            ++i;
            skip();
        }
        terms.append(term);
        if (i == n)
            break;
        // AND must end there: a letter or digit right after it makes it another word and an error.
        // The loop then requires a further term, so a filter ending in AND is refused too.
        if (text.mid(i, 3).compare(QStringLiteral("AND"), Qt::CaseInsensitive) == 0 &&
            (i + 3 == n || !text[i + 3].isLetterOrNumber())) {
            i += 3;
            continue;
        }
        fail(i, QStringLiteral("se astepta AND %1").arg(near(i)));
    }
    return terms;
}

// Binds the parsed terms to the table's columns, matching names without regard to letter case. The
// first term that names no column or has an unfit value throws, so a filter is compiled whole or
// not at all.
Predicate compileFilter(const QList<FilterTerm>& terms, const QList<FieldDescriptor>& fields,
                        const QString& table) {
    Predicate predicate;
    for (const FilterTerm& term : terms) {
        const FieldDescriptor* field = nullptr;
        for (const FieldDescriptor& f : fields)
            if (f.name.compare(term.field, Qt::CaseInsensitive) == 0)
                field = &f;
        const QString at = QStringLiteral("la caracterul %1 al filtrului").arg(term.column);
        if (!field)
            throw StoreError(sql::tableMessage(
                table, QStringLiteral("campul %1 din filtru nu exista, %2.").arg(term.field, at)));
        ParameterValue value = ParameterValue::fromText(term.literal);
        if (!term.quoted) {
            bool ok = false;
            const double number = term.literal.toDouble(&ok);
            // For a text column the digits stay as typed: CNP=0123 looks for 0123, where a number
            // would have lost its leading zero and looked for 123.
            if (ok && field->type != FieldType::Character)
                value = ParameterValue::fromNumber(number);
        }
        predicate.add(compareTerm(*field, term.op, value, true, table, at));
    }
    return predicate;
}

} // namespace norvix::store
