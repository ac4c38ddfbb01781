#include "Query.h"

#include "DbfFile.h"
#include "FieldCodec.h"
#include "Predicate.h"
#include "RecordBuffer.h"
#include "RowOrder.h"
#include "SqlParser.h"
#include "StatementExecutor.h"
#include "StoreError.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace norvix::store {

struct Query::State {
    QStringList lines;
    bool parameterParsing = true;
    statement::Parameters parameters;

    bool open = false;
    QString table; // as the statement writes it, for messages
    QList<FieldDescriptor> fields;
    int recordLength = 0;
    RecordBuffer records; // the live rows, one record after the other
    std::int32_t rows = 0;
    std::vector<std::int32_t> order; // row indexes in the statement's order
    FieldColumns columns;            // for the filter and locate

    QString filterText;
    QList<FilterTerm> filterTerms;
    bool filtered = false;
    Predicate predicate;
    bool predicateReady = false;     // compiled against the open rows' fields
    std::vector<std::uint8_t> match; // by row index, reused between filters
    std::vector<std::int32_t> visible;
    bool showAll = true; // no filter in force: the presented rows are `order`

    int position = -1;
    bool bof = true;
    bool eof = true;

    int suspended = 0;

    const std::vector<std::int32_t>& shown() const { return showAll ? order : visible; }
    int count() const { return open ? int(shown().size()) : 0; }
    const char* record(int position) const {
        return records.data() + qsizetype(shown()[size_t(position)]) * recordLength;
    }

    void clearRows() {
        open = false;
        fields.clear();
        recordLength = 0;
        records = RecordBuffer();
        rows = 0;
        std::vector<std::int32_t>().swap(order);
        FieldColumns().swap(columns);
        std::vector<std::int32_t>().swap(visible);
        std::vector<std::uint8_t>().swap(match);
        predicate = Predicate();
        predicateReady = false;
        showAll = true;
        position = -1;
        bof = eof = true;
    }

    FieldColumn* columnAt(int offset) {
        for (FieldColumn& c : columns)
            if (c.offset == offset)
                return &c;
        return nullptr;
    }

    void keepDictionary(FieldColumn& column, order::Distinct distinct) {
        column.dictionaryTried = true;
        if (distinct.firstRow.size() <= size_t(rows) / 2) {
            column.idOfRow = std::move(distinct.idOfRow);
            column.firstRow = std::move(distinct.firstRow);
        }
    }

    // A long prefix would read every candidate record; the field's distinct values, found once,
    // decide it at every later keystroke.
    void prepareDictionaries() {
        for (const PredicateTerm& term : predicate.terms()) {
            FieldColumn* column = columnAt(term.offset);
            if (!column || column->dictionaryTried || !readsRecords(term, *column))
                continue;
            for (const FieldDescriptor& f : fields)
                if (f.offset == term.offset)
                    keepDictionary(*column,
                                   order::findDistinct(records.data(), recordLength, rows, f));
        }
    }

    // The presented rows: the predicate runs over the records in storage order, then the sort
    // order is walked once; reading the records in sort order would jump all over the buffer.
    void applyFilter() {
        showAll = !filtered || predicate.isEmpty();
        if (!showAll) {
            prepareDictionaries();
            predicate.evaluate(records.data(), recordLength, rows, match,
                               columns.empty() ? nullptr : &columns);
            size_t passing = 0;
            for (std::uint8_t m : match)
                passing += m;
            visible.resize(passing + 1);
            size_t k = 0;
            for (std::int32_t row : order) {
                visible[k] = row;
                k += match[size_t(row)];
            }
            visible.resize(passing);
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
    , state_(std::make_unique<State>()) {}

Query::~Query() = default;

void Query::clearLines() {
    state_->lines.clear();
    state_->parameters.clear();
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
    const sql::Statement st = sql::parse(s.lines, s.parameterParsing);
    if (st.kind != sql::Statement::Kind::Select)
        throw StoreError(sql::tableMessage(
            st.table, QStringLiteral("doar o instructiune SELECT se poate deschide.")));

    s.clearRows();
    try {
        {
            const DbfFile file =
                DbfFile::open(statement::existingTable(st.table), DbfFile::Access::Shared);
            s.table = st.table;
            s.fields = file.fields();
            s.recordLength = file.recordLength();
            std::optional<FieldDescriptor> distinctField;
            if (st.distinct)
                distinctField = statement::field(s.fields, st.distinctColumn, st.table,
                                                 sql::where(st.distinctPosition));
            if (!st.orderBy.isEmpty()) {
                statement::field(s.fields, st.orderBy, st.table, sql::where(st.orderByPosition));
                if (st.distinct && st.orderBy.compare(st.distinctColumn, Qt::CaseInsensitive))
                    throw StoreError(sql::tableMessage(
                        st.table,
                        QStringLiteral("ORDER BY %1 trebuie sa numeasca coloana din "
                                       "DISTINCT (%2), %3.")
                            .arg(st.orderBy, st.distinctColumn, sql::where(st.orderByPosition))));
            }
            const Predicate where = statement::wherePredicate(st, s.fields, s.parameters);
            // DISTINCT keeps only its column, as records of a flag byte and the field.
            int sourceOffset = 0;
            if (distinctField) {
                sourceOffset = distinctField->offset;
                s.recordLength = distinctField->length + 1;
                distinctField->offset = 1;
                s.fields = {*distinctField};
            }
            // Reserved whole so that the buffer never grows by copying itself.
            s.records = RecordBuffer(size_t(file.recordCount()) * size_t(s.recordLength));
            // Columns cost 8 bytes a row each; they stay within a quarter of the records.
            if (!distinctField)
                for (const FieldDescriptor& f : s.fields) {
                    if (8 * (s.columns.size() + 1) > size_t(s.recordLength) / 4)
                        break;
                    FieldColumn& column = s.columns.emplace_back();
                    column.offset = f.offset;
                    column.length = f.length;
                    column.numeric = f.type == FieldType::Numeric || f.type == FieldType::Float;
                    if (column.numeric)
                        column.numbers.reserve(file.recordCount());
                    else
                        column.keys.reserve(file.recordCount());
                }
            std::int32_t rows = 0;
            const int length = s.recordLength;
            file.forEachRecord([&](std::uint32_t, const char* bytes) {
                if (bytes[0] == '*' || (!where.isEmpty() && !where.matches(bytes)))
                    return;
                if (distinctField) {
                    s.records.append(" ", 1);
                    s.records.append(bytes + sourceOffset, size_t(length - 1));
                } else {
                    s.records.append(bytes, size_t(length));
                }
                for (FieldColumn& column : s.columns) {
                    const char* field = bytes + column.offset;
                    if (column.numeric) {
                        double value = 0;
                        column.numbers.push_back(parseNumber(field, column.length, value)
                                                     ? value
                                                     : std::numeric_limits<double>::quiet_NaN());
                    } else {
                        column.keys.push_back(columnKey(field, column.length));
                    }
                }
                ++rows;
            });
            s.rows = rows;
        }

        if (st.distinct) {
            const std::vector<std::int32_t> firsts =
                order::distinctRows(s.records.data(), s.recordLength, s.rows, s.fields[0]);
            RecordBuffer values(firsts.size() * size_t(s.recordLength));
            for (std::int32_t row : firsts)
                values.append(s.records.data() + qsizetype(row) * s.recordLength,
                              size_t(s.recordLength));
            s.records = std::move(values);
            s.rows = std::int32_t(firsts.size());
            s.order.resize(size_t(s.rows));
            for (std::int32_t i = 0; i < s.rows; ++i)
                s.order[size_t(i)] = i;
        } else if (!st.orderBy.isEmpty()) {
            const FieldDescriptor& by = statement::field(s.fields, st.orderBy, st.table, {});
            order::Distinct distinct;
            s.order = order::sortedRows(s.records.data(), s.recordLength, s.rows, by, &distinct);
            if (FieldColumn* column = s.columnAt(by.offset); column && by.length > 8)
                s.keepDictionary(*column, std::move(distinct));
        } else {
            s.order.resize(size_t(s.rows));
            for (std::int32_t i = 0; i < s.rows; ++i)
                s.order[size_t(i)] = i;
        }
        try {
            s.predicate = compileFilter(s.filterTerms, s.fields, s.table);
            s.predicateReady = true;
        } catch (const StoreError&) {
            // A filter that is switched off must not keep the rows from opening.
            if (s.filtered)
                throw;
        }
    } catch (...) {
        s.clearRows();
        throw;
    }
    s.open = true;
    s.applyFilter();
    if (!s.suspended) {
        emit rowsChanged();
        emit currentChanged(s.position);
    }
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
        s.applyFilter();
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
        s.applyFilter();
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
    return fieldcodec::date(state_->fields[index], state_->record(state_->position))
        .value_or(QDate());
}

bool Query::isNull(const QString& field) const {
    const int index = fieldIndex(field);
    if (state_->count() == 0)
        return true;
    return fieldcodec::isNull(state_->fields[index], state_->record(state_->position));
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
    return fieldcodec::displayText(s.fields[field], s.record(position));
}

QVariant Query::value(int position, int field) const {
    const State& s = *state_;
    if (position < 0 || position >= s.count() || field < 0 || field >= s.fields.size())
        return {};
    const FieldDescriptor& f = s.fields[field];
    const char* record = s.record(position);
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
    // In storage order first, as the filter does: reading the records in sort order is slow.
    std::vector<std::uint8_t> found;
    predicate.evaluate(s.records.data(), s.recordLength, s.rows, found,
                       s.columns.empty() ? nullptr : &s.columns);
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

void Query::suspendViews() {
    ++state_->suspended;
}

void Query::resumeViews() {
    if (state_->suspended == 0)
        return;
    if (--state_->suspended == 0) {
        emit rowsChanged();
        emit currentChanged(position());
    }
}

bool Query::viewsSuspended() const {
    return state_->suspended > 0;
}

} // namespace norvix::store
