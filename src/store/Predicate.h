#pragma once

#include "DbfFile.h"
#include "SqlParser.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

// A conjunction of comparisons run over raw records: the query's filter and the WHERE of a
// statement. Literals are turned into the field's own bytes once, when the predicate is made,
// so that evaluating it touches nothing but the records.
namespace norvix::store {

struct PredicateTerm {
    enum class Kind {
        Text,       // the value without its right-hand padding against `bytes`
        TextPrefix, // the value begins with `bytes`
        Number,     // by value; a null satisfies nothing
        Date,       // `bytes` is YYYYMMDD; a null satisfies nothing
        Null,       // the field is blank (= NULL), or is not (<> NULL)
        Constant,   // decided without reading the field (a text the code page cannot hold)
    };
    Kind kind = Kind::Text;
    sql::Op op = sql::Op::Equal;
    int offset = 0;
    int length = 0;
    QByteArray bytes;
    double number = 0;
    bool constant = false;
};

// One field of every row, held apart from the records: its bytes, one row's after the other's,
// and their first eight bytes as big-endian numbers (blank where the field is shorter), or a
// numeric field's values: dense enough that a filter over a million rows reads 8 MB in order
// instead of touching every record. Equal bytes give equal keys, and keys order as the bytes do.
struct FieldColumn {
    int offset = 0; // of the field within the record
    int length = 0;
    std::vector<char> bytes;         // `length` bytes a row
    std::vector<std::uint64_t> keys; // by row index; made when a filter first needs them
    bool numeric = false;
    std::vector<double> numbers; // instead of keys for a numeric field; NaN for a null
};
using FieldColumns = std::vector<FieldColumn>;

// Inline: made for every row and field while a table is read.
inline std::uint64_t columnKey(const char* field, int length) {
    std::uint64_t key = 0;
    if (length >= 8) {
        std::uint64_t raw;
        std::memcpy(&raw, field, 8);
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        if (((raw - ones) & ~raw & highs) == 0) { // no NUL byte: the common case
            if constexpr (std::endian::native == std::endian::little)
                return __builtin_bswap64(raw);
            else
                return raw;
        }
    }
    for (int j = 0; j < 8; ++j) {
        const char c = j < length ? field[j] : ' ';
        key = (key << 8) | std::uint8_t(c == '\0' ? ' ' : c);
    }
    return key;
}

// Calls `visit(row)` for each row whose byte in `match` is set, in row order, passing over
// eight clear rows at a time: after a narrow filter most are clear.
template <typename Visit>
void forEachMatch(const std::uint8_t* match, qsizetype rows, const Visit& visit) {
    qsizetype row = 0;
    for (; row + 8 <= rows; row += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, match + row, 8);
        if (eight == 0)
            continue;
        for (qsizetype i = row; i < row + 8; ++i)
            if (match[i])
                visit(i);
    }
    for (; row < rows; ++row)
        if (match[row])
            visit(row);
}

class Predicate {
public:
    bool isEmpty() const { return terms_.isEmpty(); }
    const QList<PredicateTerm>& terms() const { return terms_; }
    void add(PredicateTerm term) { terms_.append(std::move(term)); }

    bool matches(const char* record) const;

    // match[i] = whether row i of `rows` passes. Every term's field is one of `columns`; a term
    // is decided on its keys where they suffice, reading the field's bytes only to confirm.
    void evaluate(qsizetype rows, std::vector<std::uint8_t>& match,
                  const FieldColumns& columns) const;

private:
    QList<PredicateTerm> terms_;
};

struct ParameterValue;

// One comparison of a field with a typed value. A text given to a numeric or date field is read
// as a number or as a date in the program's date format; with `wildcard`, a text ending in * on
// = or <> is a prefix. Throws StoreError naming the table, the column, the value and `at`.
PredicateTerm compareTerm(const FieldDescriptor& field, sql::Op op, const ParameterValue& value,
                          bool wildcard, const QString& table, const QString& at);

// A filter text split into its terms, not yet tied to a table's fields.
struct FilterTerm {
    QString field;
    sql::Op op = sql::Op::Equal;
    QString literal;
    bool quoted = true;
    int column = 0; // in the filter text, from 1
};

// (FIELD op 'literal') AND ...; the parentheses may be left out. Throws StoreError saying what
// is wrong and at which character, naming `table` when there is one.
QList<FilterTerm> parseFilter(const QString& text, const QString& table = {});

// Ties the terms to the fields: a literal ending in * on an equality is a prefix, dates are read
// in the program's date format, numbers by value. Throws StoreError for an unknown field or a
// literal that is no value of its field.
Predicate compileFilter(const QList<FilterTerm>& terms, const QList<FieldDescriptor>& fields,
                        const QString& table);

// The value of a numeric field's bytes; false for a blank (null) or unreadable field.
bool parseNumber(const char* bytes, int length, double& value);

} // namespace norvix::store
