#include "Query.h"

#include "DbfFile.h"
#include "FieldCodec.h"
#include "Predicate.h"
#include "RecordBuffer.h"
#include "RowOrder.h"
#include "SqlParser.h"
#include "StatementExecutor.h"
#include "StoreError.h"
#include "platform/Parallel.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>

namespace norvix::store {

namespace {

// The records that the grid asked for last: it asks for every column of the rows on screen, row
// after row, and each record is read from the file once.
class RecordCache {
public:
    void reset(int recordLength) {
        recordLength_ = recordLength;
        bytes_.assign(size_t(slotCount) * size_t(recordLength), ' ');
        blank_.assign(size_t(recordLength), ' ');
        number_.fill(-1);
    }

    // A record that the file no longer reaches (shortened by another program) reads as blanks.
    // Throws TableChangedError, keeping what it holds, when the table is no longer in the state
    // that the listing read: a record read now could be of another state.
    const char* record(const DbfFile& file, std::uint32_t number) {
        const size_t slot = number % slotCount;
        char* bytes = bytes_.data() + slot * size_t(recordLength_);
        if (number_[slot] != std::int64_t(number)) {
            number_[slot] = -1;
            if (file.readRecords(number, 1, bytes) != 1)
                std::memset(bytes, ' ', size_t(recordLength_));
            number_[slot] = number;
        }
        return bytes;
    }

    const char* blank() const { return blank_.data(); }

private:
    static constexpr int slotCount = 64;
    int recordLength_ = 0;
    std::vector<char> bytes_;
    std::vector<char> blank_;
    std::array<std::int64_t, slotCount> number_{};
};

// A field and the bytes that hold it: a record of the file, or a row of a column, where the
// field stands at offset 0.
struct FieldBytes {
    FieldDescriptor field;
    const char* record = nullptr;
};

FieldDescriptor columnField(FieldDescriptor field) {
    field.offset = 0;
    return field;
}

void appendRow(FieldColumn& column, const char* record) {
    const char* field = record + column.offset;
    column.bytes.insert(column.bytes.end(), field, field + column.length);
}

FieldColumn emptyColumn(const FieldDescriptor& f, std::uint32_t rows) {
    FieldColumn column;
    column.offset = f.offset;
    column.length = f.length;
    column.numeric = f.type == FieldType::Numeric || f.type == FieldType::Float;
    // Reserved whole so that the column never grows by copying itself.
    column.bytes.reserve(size_t(rows) * size_t(f.length));
    return column;
}

// The keys, or the values of a number, made when a filter or a locate first needs them, and for
// the column of the order as the rows open; a column held only to be shown needs none. Made on
// a few threads: a column may have millions of rows.
void makeKeys(FieldColumn& column, std::int32_t rows) {
    if (!column.keys.empty() || !column.numbers.empty() || rows == 0)
        return;
    const char* bytes = column.bytes.data();
    const size_t length = size_t(column.length);
    if (column.numeric) {
        column.numbers.resize(size_t(rows));
        parallel::inParallel(size_t(rows), 65536, [&](size_t begin, size_t end) {
            for (size_t row = begin; row < end; ++row) {
                double value = 0;
                column.numbers[row] = parseNumber(bytes + row * length, column.length, value)
                                          ? value
                                          : std::numeric_limits<double>::quiet_NaN();
            }
        });
    } else {
        column.keys.resize(size_t(rows));
        parallel::inParallel(size_t(rows), 65536, [&](size_t begin, size_t end) {
            for (size_t row = begin; row < end; ++row)
                column.keys[row] = columnKey(bytes + row * length, column.length);
        });
    }
}

// Large enough to read the table at memory speed, small enough to stay cached.
constexpr std::int64_t readBlockBytes = 2 * 1024 * 1024;

} // namespace

// An open query holds, apart from its order and the rows its filter lets through, only the
// columns of the fields that its statement, its filter, its locates and its key use; every
// other field is read from the table file when it is asked for, a record or a block at a time,
// each read under the read lock for as long as it lasts and no lock in between (DbfFile). A read
// that finds the table changed since the opening reads nothing: a cell asked for then shows
// blank, the query counts as changed and says so once through changedElsewhere(), and an
// operation that needs more of the rows (a filter, a locate) opens the query again first.
struct Query::State {
    Query* query = nullptr;
    QStringList lines;
    bool parameterParsing = true;
    statement::Parameters parameters;

    bool open = false;
    QString table;                 // as the statement writes it, for messages
    QList<FieldDescriptor> fields; // of the result, at their offsets in the file's records
    std::optional<DbfFile> file;
    int recordLength = 0;                // of the file's records
    std::vector<std::uint32_t> recordOf; // each row's record number, in file order
    std::int32_t rows = 0;
    std::vector<std::int32_t> order;    // row indexes in the statement's order
    std::vector<std::uint32_t> placeOf; // by row index: its place in `order`, or notPlaced
    FieldColumns columns;               // the fields held in memory
    QStringList heldBefore; // fields held for the filter or a locate, held again at reopening
    bool holdEveryField = false;
    RecordBuffer records; // with holdEveryField: the rows' records, one after the other
    mutable RecordCache cache;

    QString filterText;
    QList<FilterTerm> filterTerms;
    bool filtered = false;
    Predicate predicate;
    bool predicateReady = false;              // compiled against the open rows' fields
    std::vector<std::uint8_t> match;          // by row index, reused between filters
    std::vector<std::uint64_t> passingPlaces; // a bit for each place of `order`, reused
    std::vector<std::int32_t> visible;
    bool showAll = true; // no filter in force: the presented rows are `order`

    int position = -1;
    bool bof = true;
    bool eof = true;

    int suspended = 0;

    QString keyField;
    // The table changed since the opening: noticed by a read, and told once.
    mutable bool changed = false;
    mutable bool told = false;

    // A read found the table in another state than the one the rows were read from.
    void noticeChange() const {
        changed = true;
        if (told)
            return;
        told = true;
        QMetaObject::invokeMethod(
            query, [q = query] { emit q->changedElsewhere(); }, Qt::QueuedConnection);
    }

    // The record of a row that the query holds no copy of, blank when the table changed.
    const char* fileRecord(std::int32_t row) const {
        try {
            return cache.record(*file, recordOf[size_t(row)]);
        } catch (const TableChangedError&) {
        } catch (const TableHeldError&) {
            // A writer held the table past the lock wait: the cell is read again later.
        }
        noticeChange();
        return cache.blank();
    }

    const std::vector<std::int32_t>& shown() const { return showAll ? order : visible; }
    int count() const { return open ? int(shown().size()) : 0; }

    // The bytes of one field of the presented row at `position`.
    FieldBytes fieldBytes(int position, const FieldDescriptor& f) const {
        const std::int32_t row = shown()[size_t(position)];
        if (records.size() > 0)
            return {f, records.data() + qsizetype(row) * recordLength};
        if (const FieldColumn* column = columnAt(f.offset))
            return {columnField(f), column->bytes.data() + qsizetype(row) * f.length};
        return {f, fileRecord(row)};
    }

    void clearRows() {
        open = false;
        fields.clear();
        file.reset();
        recordLength = 0;
        std::vector<std::uint32_t>().swap(recordOf);
        rows = 0;
        std::vector<std::int32_t>().swap(order);
        std::vector<std::uint32_t>().swap(placeOf);
        FieldColumns().swap(columns);
        records = RecordBuffer();
        cache.reset(0);
        std::vector<std::int32_t>().swap(visible);
        std::vector<std::uint8_t>().swap(match);
        std::vector<std::uint64_t>().swap(passingPlaces);
        predicate = Predicate();
        predicateReady = false;
        showAll = true;
        position = -1;
        bof = eof = true;
        changed = told = false;
    }

    FieldColumn* columnAt(int offset) {
        for (FieldColumn& c : columns)
            if (c.offset == offset)
                return &c;
        return nullptr;
    }
    const FieldColumn* columnAt(int offset) const {
        return const_cast<State*>(this)->columnAt(offset);
    }

    const FieldDescriptor* fieldAt(int offset) const {
        for (const FieldDescriptor& f : fields)
            if (f.offset == offset)
                return &f;
        return nullptr;
    }

    // Reads the open rows' records in file order, in large blocks, and hands each to `visit`.
    template <typename Visit> void forEachRow(const Visit& visit) const {
        if (rows == 0)
            return;
        if (records.size() > 0) {
            for (std::int32_t row = 0; row < rows; ++row)
                visit(records.data() + qsizetype(row) * recordLength);
            return;
        }
        const std::int64_t perBlock = std::max<std::int64_t>(1, readBlockBytes / recordLength);
        std::vector<char> block(size_t(perBlock * recordLength));
        const std::vector<char> blank(size_t(recordLength), ' ');
        const std::uint32_t last = recordOf[size_t(rows) - 1];
        for (std::int32_t row = 0; row < rows;) {
            const std::uint32_t first = recordOf[size_t(row)];
            const auto span =
                std::uint32_t(std::min<std::int64_t>(perBlock, std::int64_t(last) - first + 1));
            const std::uint32_t got = file->readRecords(first, span, block.data());
            for (; row < rows && recordOf[size_t(row)] - first < span; ++row) {
                const std::uint32_t at = recordOf[size_t(row)] - first;
                visit(at < got ? block.data() + qsizetype(at) * recordLength : blank.data());
            }
        }
    }

    // Holds the columns of `wanted` that are not held yet, reading the file once for all.
    void hold(const QList<const FieldDescriptor*>& wanted) {
        FieldColumns added;
        for (const FieldDescriptor* f : wanted) {
            const bool known = columnAt(f->offset) ||
                               std::any_of(added.begin(), added.end(), [&](const FieldColumn& c) {
                                   return c.offset == f->offset;
                               });
            if (!known)
                added.push_back(emptyColumn(*f, std::uint32_t(rows)));
        }
        if (added.empty())
            return;
        forEachRow([&](const char* record) {
            for (FieldColumn& column : added)
                appendRow(column, record);
        });
        for (FieldColumn& column : added) {
            if (const FieldDescriptor* f = fieldAt(column.offset);
                f && !heldBefore.contains(f->name))
                heldBefore.append(f->name);
            columns.push_back(std::move(column));
        }
    }

    // Holds the fields of `p`, with their keys, so that it can be evaluated.
    void holdFieldsOf(const Predicate& p) {
        QList<const FieldDescriptor*> wanted;
        for (const PredicateTerm& term : p.terms())
            if (const FieldDescriptor* f = fieldAt(term.offset))
                wanted.append(f);
        hold(wanted);
        for (const PredicateTerm& term : p.terms())
            if (FieldColumn* column = columnAt(term.offset))
                makeKeys(*column, rows);
    }

    static constexpr std::uint32_t notPlaced = std::numeric_limits<std::uint32_t>::max();

    // Made once the order is known; a row of no place (not one of a DISTINCT's) is never shown.
    void placeRows() {
        placeOf.assign(size_t(rows), notPlaced);
        for (size_t place = 0; place < order.size(); ++place)
            placeOf[size_t(order[place])] = std::uint32_t(place);
    }

    // The rows that `match` lets through, in the order: each is marked at its place, and the
    // marks are read off in place order, so that a narrow filter touches only its own rows of
    // the order instead of walking all of it.
    void showPassingRows() {
        passingPlaces.assign((order.size() + 63) / 64, 0);
        // On a few threads, which may mark places in the same word.
        parallel::inParallel(size_t(rows), 32768, [&](size_t begin, size_t end) {
            forEachMatch(match.data() + begin, qsizetype(end - begin), [&](qsizetype i) {
                const std::uint32_t place = placeOf[begin + size_t(i)];
                if (place != notPlaced)
                    std::atomic_ref<std::uint64_t>(passingPlaces[place >> 6])
                        .fetch_or(std::uint64_t(1) << (place & 63), std::memory_order_relaxed);
            });
        });
        const std::uint64_t* places = passingPlaces.data();
        size_t passing = 0;
        for (const std::uint64_t word : passingPlaces)
            passing += size_t(std::popcount(word));
        visible.resize(passing);
        size_t k = 0;
        for (size_t w = 0; w < passingPlaces.size(); ++w)
            for (std::uint64_t word = places[w]; word != 0; word &= word - 1)
                visible[k++] = order[w * 64 + size_t(std::countr_zero(word))];
    }

    // The presented rows: the predicate runs over the columns in storage order, then the rows
    // that pass are put in the order.
    void applyFilter() {
        showAll = !filtered || predicate.isEmpty();
        if (!showAll) {
            holdFieldsOf(predicate);
            predicate.evaluate(rows, match, columns);
            showPassingRows();
        } else {
            std::vector<std::int32_t>().swap(visible);
        }
        position = count() > 0 ? 0 : -1;
        bof = true;
        eof = count() == 0;
    }
};

Query::Query(QObject* parent)
    : QObject(parent)
    , state_(std::make_unique<State>()) {
    state_->query = this;
}

Query::~Query() = default;

void Query::clearLines() {
    state_->lines.clear();
    state_->parameters.clear();
    state_->heldBefore.clear(); // another statement may use other fields
}

void Query::addLine(const QString& line) {
    state_->lines.append(line);
    state_->parameters.clear();
}

void Query::setLine(int index, const QString& line) {
    if (index < 0)
        throw StoreError(QStringLiteral("Linia %1 a instructiunii nu exista.").arg(index));
    while (state_->lines.size() <= index)
        state_->lines.append(QString());
    state_->lines[index] = line;
    state_->parameters.clear();
}

QStringList Query::lines() const {
    return state_->lines;
}

void Query::setParameterParsing(bool on) {
    state_->parameterParsing = on;
}

bool Query::parameterParsing() const {
    return state_->parameterParsing;
}

void Query::bindParameter(const QString& name, ParameterValue value) {
    QString key = name.toUpper();
    if (key.startsWith(u':'))
        key.remove(0, 1);
    state_->parameters.insert(key, std::move(value));
}

void Query::open() {
    State& s = *state_;
    if (s.open)
        return;
    const sql::Statement st = statement::parseSelect(s.lines, s.parameterParsing);

    s.clearRows();
    try {
        s.file.emplace(DbfFile::open(statement::existingTable(st.table), DbfFile::Access::Shared));
        const DbfFile& file = *s.file;
        s.table = st.table;
        s.fields = file.fields();
        s.recordLength = file.recordLength();
        s.cache.reset(s.recordLength);
        std::optional<FieldDescriptor> distinctField = statement::checkSelect(st, s.fields);
        const Predicate where = statement::wherePredicate(st, s.fields, s.parameters);
        // DISTINCT presents only its column.
        if (distinctField)
            s.fields = {*distinctField};

        // The columns that the order, the filter and the last opening's locates use are read in
        // the same pass as the rows.
        QList<const FieldDescriptor*> wanted;
        const auto want = [&](const QString& name) {
            for (const FieldDescriptor& f : s.fields)
                if (f.name.compare(name, Qt::CaseInsensitive) == 0 && !wanted.contains(&f))
                    wanted.append(&f);
        };
        if (distinctField)
            want(distinctField->name);
        for (const QString& name : st.orderBy)
            want(name);
        if (s.filtered)
            for (const FilterTerm& term : s.filterTerms)
                want(term.field);
        for (const QString& name : std::as_const(s.heldBefore))
            want(name);
        if (!s.keyField.isEmpty())
            want(s.keyField);
        {
            // One pass, under the read lock: the count that sizes the columns is the pass's.
            const DbfFile::ReadPass reading(file);
            for (const FieldDescriptor* f : wanted)
                s.columns.push_back(emptyColumn(*f, file.recordCount()));
            s.recordOf.reserve(file.recordCount());
            const bool copyRecords = s.holdEveryField && !distinctField;
            if (copyRecords)
                s.records = RecordBuffer(size_t(file.recordCount()) * size_t(s.recordLength));
            file.forEachRecord([&](std::uint32_t number, const char* bytes) {
                if (bytes[0] == '*' || (!where.isEmpty() && !where.matches(bytes)))
                    return;
                s.recordOf.push_back(number);
                if (copyRecords)
                    s.records.append(bytes, size_t(s.recordLength));
                for (FieldColumn& column : s.columns)
                    appendRow(column, bytes);
            });
        }
        s.rows = std::int32_t(s.recordOf.size());

        if (distinctField) {
            const FieldColumn& column = *s.columnAt(distinctField->offset);
            s.order = order::distinctRows(column.bytes.data(), column.length, s.rows,
                                          columnField(*distinctField));
        } else if (!st.orderBy.isEmpty()) {
            std::vector<order::SortKey> keys;
            for (const QString& name : st.orderBy) {
                const FieldDescriptor& by = statement::field(s.fields, name, st.table, {});
                const FieldColumn& column = *s.columnAt(by.offset);
                keys.push_back({column.bytes.data(), column.length, columnField(by)});
            }
            s.order = order::sortedRows(keys, s.rows);
            // A listing is narrowed most by the column it is ordered by first (the register's
            // name box): its keys are made now rather than at the first keystroke.
            makeKeys(
                *s.columnAt(statement::field(s.fields, st.orderBy.front(), st.table, {}).offset),
                s.rows);
        } else {
            s.order.resize(size_t(s.rows));
            for (std::int32_t i = 0; i < s.rows; ++i)
                s.order[size_t(i)] = i;
        }
        s.placeRows();
        try {
            s.predicate = compileFilter(s.filterTerms, s.fields, s.table);
            s.predicateReady = true;
        } catch (const StoreError&) {
            // A filter that is switched off must not keep the rows from opening.
            if (s.filtered)
                throw;
        }
        s.open = true;
        s.applyFilter();
    } catch (...) {
        s.clearRows();
        throw;
    }
    if (!s.suspended) {
        emit rowsChanged();
        emit currentChanged(s.position);
    }
}

void Query::setHoldEveryField(bool on) {
    state_->holdEveryField = on;
}

void Query::close() {
    if (!state_->open)
        return;
    state_->clearRows();
    if (!state_->suspended) {
        emit rowsChanged();
        emit currentChanged(-1);
    }
}

bool Query::isOpen() const {
    return state_->open;
}

void Query::execute() {
    statement::execute(sql::parse(state_->lines, state_->parameterParsing), state_->parameters);
}

void Query::execute(DbfFile& table) {
    statement::execute(sql::parse(state_->lines, state_->parameterParsing), state_->parameters,
                       table);
}

void Query::setFilterText(const QString& text) {
    State& s = *state_;
    if (text == s.filterText)
        return;
    QList<FilterTerm> terms = parseFilter(text, s.open ? s.table : QString());
    Predicate predicate;
    if (s.open)
        predicate = compileFilter(terms, s.fields, s.table);
    s.filterText = text;
    s.filterTerms = std::move(terms);
    s.predicate = std::move(predicate);
    s.predicateReady = s.open;
    if (s.open && s.filtered) {
        if (!applyFilterOrReopen())
            return;
        if (!s.suspended) {
            emit rowsChanged();
            emit currentChanged(s.position);
        }
    }
}

QString Query::filterText() const {
    return state_->filterText;
}

void Query::setFiltered(bool on) {
    State& s = *state_;
    if (on == s.filtered)
        return;
    if (on && s.open && !s.predicateReady) {
        s.predicate = compileFilter(s.filterTerms, s.fields, s.table);
        s.predicateReady = true;
    }
    s.filtered = on;
    if (s.open) {
        if (!applyFilterOrReopen())
            return;
        if (!s.suspended) {
            emit rowsChanged();
            emit currentChanged(s.position);
        }
    }
}

bool Query::isFiltered() const {
    return state_->filtered;
}

namespace {

void moved(Query& q, int before, int after, bool suspended) {
    if (before != after && !suspended)
        emit q.currentChanged(after);
}

} // namespace

void Query::first() {
    State& s = *state_;
    const int before = s.position;
    s.position = s.count() > 0 ? 0 : -1;
    s.bof = true;
    s.eof = s.count() == 0;
    moved(*this, before, s.position, s.suspended);
}

void Query::last() {
    State& s = *state_;
    const int before = s.position;
    s.position = s.count() - 1;
    s.eof = true;
    s.bof = s.count() == 0;
    moved(*this, before, s.position, s.suspended);
}

void Query::next() {
    State& s = *state_;
    const int before = s.position;
    if (s.position + 1 >= s.count()) {
        s.eof = true;
    } else {
        ++s.position;
        s.eof = false;
    }
    s.bof = s.count() == 0;
    moved(*this, before, s.position, s.suspended);
}

void Query::prior() {
    State& s = *state_;
    const int before = s.position;
    if (s.position <= 0) {
        s.bof = true;
    } else {
        --s.position;
        s.bof = false;
    }
    s.eof = s.count() == 0;
    moved(*this, before, s.position, s.suspended);
}

bool Query::atEnd() const {
    return state_->count() == 0 || state_->eof;
}

bool Query::atStart() const {
    return state_->count() == 0 || state_->bof;
}

bool Query::isEmpty() const {
    return state_->count() == 0;
}

int Query::count() const {
    return state_->count();
}

int Query::position() const {
    return state_->count() > 0 ? state_->position : -1;
}

void Query::moveTo(int position) {
    State& s = *state_;
    if (s.count() == 0)
        return;
    const int before = s.position;
    s.position = std::clamp(position, 0, s.count() - 1);
    s.bof = s.eof = false;
    moved(*this, before, s.position, s.suspended);
}

QStringList Query::fieldNames() const {
    QStringList names;
    for (const FieldDescriptor& f : state_->fields)
        names.append(f.name);
    return names;
}

int Query::fieldIndex(const QString& name) const {
    const auto& fields = state_->fields;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    if (!state_->open)
        throw StoreError(QStringLiteral("Campul %1 nu se poate citi: interogarea nu este "
                                        "deschisa.")
                             .arg(name));
    throw StoreError(sql::tableMessage(state_->table, QStringLiteral("campul %1 nu exista in "
                                                                     "rezultat.")
                                                          .arg(name)));
}

QString Query::text(const QString& field) const {
    return displayText(field);
}

QDate Query::date(const QString& field) const {
    const int index = fieldIndex(field);
    if (state_->count() == 0)
        return {};
    const FieldBytes at = state_->fieldBytes(state_->position, state_->fields[index]);
    return fieldcodec::date(at.field, at.record).value_or(QDate());
}

bool Query::isNull(const QString& field) const {
    const int index = fieldIndex(field);
    if (state_->count() == 0)
        return true;
    const FieldBytes at = state_->fieldBytes(state_->position, state_->fields[index]);
    return fieldcodec::isNull(at.field, at.record);
}

QString Query::displayText(const QString& field) const {
    const int index = fieldIndex(field);
    if (state_->count() == 0)
        return {};
    return displayText(state_->position, index);
}

QString Query::displayText(int position, int field) const {
    const State& s = *state_;
    if (position < 0 || position >= s.count() || field < 0 || field >= s.fields.size())
        return {};
    const FieldBytes at = s.fieldBytes(position, s.fields[field]);
    return fieldcodec::displayText(at.field, at.record);
}

QVariant Query::value(int position, int field) const {
    const State& s = *state_;
    if (position < 0 || position >= s.count() || field < 0 || field >= s.fields.size())
        return {};
    const FieldBytes at = s.fieldBytes(position, s.fields[field]);
    const FieldDescriptor& f = at.field;
    const char* record = at.record;
    if (fieldcodec::isNull(f, record))
        return {};
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        if (const auto number = fieldcodec::number(f, record))
            return *number;
        return {};
    case FieldType::Date:
        if (const auto date = fieldcodec::date(f, record))
            return *date;
        return {};
    default:
        return fieldcodec::displayText(f, record);
    }
}

bool Query::locate(const QString& field, const QString& value) {
    State& s = *state_;
    const int index = fieldIndex(field);
    PredicateTerm term;
    try {
        term = compareTerm(s.fields[index], sql::Op::Equal, ParameterValue::fromText(value), false,
                           s.table, {});
    } catch (const StoreError&) {
        return false; // no row of this field can hold such a text
    }
    Predicate predicate;
    predicate.add(term);
    // On the field's column, in storage order first, as the filter does; a table that changed
    // meanwhile is opened again, and the row looked for there.
    try {
        s.holdFieldsOf(predicate);
    } catch (const TableChangedError&) {
        reopenKeepingPlace();
        s.holdFieldsOf(predicate);
    }
    std::vector<std::uint8_t> found;
    predicate.evaluate(s.rows, found, s.columns);
    const auto& rows = s.shown();
    for (size_t p = 0; p < rows.size(); ++p)
        if (found[size_t(rows[p])]) {
            const int before = s.position;
            s.position = int(p);
            s.bof = s.eof = false;
            moved(*this, before, s.position, s.suspended);
            return true;
        }
    return false;
}

Query::Bookmark Query::bookmark() const {
    if (state_->count() == 0)
        return -1;
    return state_->shown()[size_t(state_->position)];
}

void Query::gotoBookmark(Bookmark bookmark) {
    State& s = *state_;
    const auto& rows = s.shown();
    const auto found = std::find(rows.begin(), rows.end(), std::int32_t(bookmark));
    if (bookmark < 0 || bookmark > std::numeric_limits<std::int32_t>::max() ||
        found == rows.end()) {
        first();
        return;
    }
    const int before = s.position;
    s.position = int(found - rows.begin());
    s.bof = s.eof = false;
    moved(*this, before, s.position, s.suspended);
}

bool Query::applyFilterOrReopen() {
    try {
        state_->applyFilter();
        return true;
    } catch (const TableChangedError&) {
        // The filter needs a field that the listing must read again, and the table changed:
        // the opening reads it with the rows.
        reopenKeepingPlace();
        return false;
    }
}

void Query::setKeyField(const QString& field) {
    state_->keyField = field;
}

bool Query::changedSinceOpened() const {
    const State& s = *state_;
    if (s.open && !s.changed && s.file->hasChanged())
        s.changed = true;
    return s.open && s.changed;
}

struct Query::ReadBatch::Pass {
    DbfFile::ReadPass reading;
};

Query::ReadBatch::ReadBatch(const Query& query) {
    const State& s = *query.state_;
    if (!s.open || s.changed || s.records.size() > 0)
        return;
    try {
        pass_.reset(new Pass{DbfFile::ReadPass(*s.file, DbfFile::ReadPass::Kind::SameState)});
    } catch (const TableChangedError&) {
        s.noticeChange();
    } catch (const TableHeldError&) {
        // Each read of the batch then waits for the lock on its own.
    }
}

Query::ReadBatch::~ReadBatch() = default;

bool Query::noticedChange() const {
    return state_->open && state_->changed;
}

bool Query::refreshIfChanged() {
    if (!changedSinceOpened())
        return false;
    reopenKeepingPlace();
    return true;
}

void Query::reopenKeepingPlace() {
    State& s = *state_;
    // The key is held in memory, so that it reads nothing from the changed table.
    const QString key = !s.keyField.isEmpty() && s.count() > 0 ? text(s.keyField) : QString();
    const int position = s.position;
    suspendViews();
    const auto resume = qScopeGuard([this] { resumeViews(); });
    close();
    open();
    if (key.isEmpty() || !locate(s.keyField, key))
        moveTo(key.isEmpty() ? position : 0);
}

void Query::suspendViews() {
    ++state_->suspended;
}

void Query::resumeViews() {
    if (state_->suspended == 0)
        return;
    if (--state_->suspended == 0) {
        emit rowsChanged();
        emit currentChanged(position());
        // A change noticed while the views waited is told again, now that they may follow it.
        if (state_->changed)
            emit changedElsewhere();
    }
}

bool Query::viewsSuspended() const {
    return state_->suspended > 0;
}

} // namespace norvix::store
