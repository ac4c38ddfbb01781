/*
 * Carries out parsed statements on DBF tables and checks SELECT statements for the code that opens
 * them. A written path is first settled and matched to a file without regard to letter case;
 * literals and parameters then become field bytes in a blank record. INSERT appends that record,
 * UPDATE copies its assigned fields into the matching records, and DELETE marks the matching
 * records. Values and conditions are worked out before the first record is changed, so a bad
 * column, value or parameter throws with the table's records untouched.
 */
#include "StatementExecutor.h"

#include "FieldCodec.h"
#include "FolderReplacement.h"
#include "StoreError.h"
#include "platform/FileNames.h"

#include <QFileInfo>

#include <cstring>

namespace norvix::store::statement {

namespace {

// With an empty `at` the text just gets its full stop; otherwise "coloana X nu exista" ends as
// "coloana X nu exista, la linia 1, coloana 8."
[[noreturn]] void fail(const QString& table, const QString& what, const QString& at) {
    throw StoreError(sql::tableMessage(
        table, at.isEmpty() ? what + u'.' : QStringLiteral("%1, %2.").arg(what, at)));
}

// `record` is the start of the whole record, not of the field. An error from the field writers is
// thrown again with the table and the place added: its closing full stop is cut off first, so that
// the place can follow after a comma.
void writeValue(const FieldDescriptor& f, const ParameterValue& value, char* record,
                const QString& table, const QString& at) {
    try {
        switch (value.kind) {
        case ParameterValue::Kind::Null:
            fieldcodec::writeNull(f, record);
            return;
        case ParameterValue::Kind::Text:
            fieldcodec::writeText(f, value.text, record);
            return;
        case ParameterValue::Kind::Number:
            fieldcodec::writeNumber(f, value.number, record);
            return;
        case ParameterValue::Kind::Date:
            fieldcodec::writeDate(f, value.date, record);
            return;
        }
    } catch (const StoreError& e) {
        QString what = e.message();
        if (what.endsWith(u'.'))
            what.chop(1);
        throw StoreError(sql::tableMessage(table, QStringLiteral("%1, %2.").arg(what, at)));
    }
}

// A record with the statement's assignments written into a blank one, and the fields set.
QByteArray assignedRecord(const DbfFile& file, const sql::Statement& s,
                          const Parameters& parameters, QList<int>& assigned) {
    // Starting from a blank record leaves the columns an INSERT does not name blank. DELETE has no
    // assignments and gets the blank record back.
    QByteArray record = file.blankRecord();
    for (const sql::Assignment& a : s.assignments) {
        const QString at = sql::where(a.position);
        const FieldDescriptor& f = field(file.fields(), a.column, s.table, at);
        // Compared by field index, so SET A = 1, a = 2 is caught here; the parser checks for
        // repeated names in INSERT but not in UPDATE.
        if (assigned.contains(file.fieldIndex(f.name)))
            fail(s.table, QStringLiteral("coloana %1 primeste doua valori").arg(f.name), at);
        assigned.append(file.fieldIndex(f.name));
        writeValue(f, resolve(a.value, parameters, s.table), record.data(), s.table,
                   sql::where(a.value.position));
    }
    return record;
}

// The table's path, once a restore of its folder that was cut short is settled: until then the
// folder may hold the old table set aside and no table at its name.
QString settledPath(const QString& written) {
    const QString path = localPath(written);
    const QFileInfo folder(QFileInfo(path).absolutePath());
    // A missing folder has nothing to settle and is passed over.
    if (folder.isDir())
        finishInterruptedReplacement(folder.filePath());
    return path;
}

// The path is settled before the test for an existing table; otherwise a table set aside by an
// unfinished restore would look absent and a new one would take its name. The test ignores letter
// case, so no second table differing only in case appears on a case-sensitive file system.
void create(const sql::Statement& s) {
    const QString path = settledPath(s.table);
    if (platform::files::existsIgnoringCase(path))
        fail(s.table, QStringLiteral("tabela exista deja"), {});
    QList<FieldDescriptor> fields;
    for (const sql::ColumnDefinition& c : s.columns)
        fields.append(c.field);
    DbfFile::create(path, fields);
}

} // namespace

// Outside Windows a backslash is an ordinary character of a file name, so a path written with
// backslashes would not lead into its folders.
QString localPath(const QString& written) {
#ifdef Q_OS_WIN
    return written;
#else
    QString path = written;
    path.replace(u'\\', u'/');
    return path;
#endif
}

// The message shows the path as the statement wrote it, not the resolved one.
QString existingTable(const QString& written) {
    const QString found = platform::files::resolveIgnoringCase(settledPath(written));
    if (!QFileInfo(found).isFile())
        throw StoreError(sql::tableMessage(written, QStringLiteral("fisierul tabelei nu exista.")));
    return found;
}

// The name is looked up in capitals, so :cod finds the key COD and the keys of `parameters` must
// be stored in capitals. A parameter without an entry is an error and is not taken for NULL.
ParameterValue resolve(const sql::Value& value, const Parameters& parameters,
                       const QString& table) {
    switch (value.kind) {
    case sql::Value::Kind::Text:
        return ParameterValue::fromText(value.text);
    case sql::Value::Kind::Number:
        return ParameterValue::fromNumber(value.number);
    case sql::Value::Kind::Null:
        return ParameterValue::null();
    case sql::Value::Kind::Parameter: {
        const auto found = parameters.constFind(value.text.toUpper());
        if (found == parameters.constEnd())
            fail(table, QStringLiteral("parametrul :%1 nu are valoare").arg(value.text),
                 sql::where(value.position));
        return *found;
    }
    }
    return {};
}

// The result refers into `fields`, so that list must outlive it. An unknown name throws, which
// lets checkSelect call this purely as a test.
const FieldDescriptor& field(const QList<FieldDescriptor>& fields, const QString& name,
                             const QString& table, const QString& at) {
    for (const FieldDescriptor& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    fail(table, QStringLiteral("coloana %1 nu exista").arg(name), at);
}

// Columns and parameters are resolved once here, before records are scanned, so an unknown one is
// reported even when the table is empty.
Predicate wherePredicate(const sql::Statement& s, const QList<FieldDescriptor>& fields,
                         const Parameters& parameters) {
    Predicate predicate;
    for (const sql::Comparison& c : s.where) {
        const QString at = sql::where(c.position);
        predicate.add(compareTerm(field(fields, c.column, s.table, at), c.op,
                                  resolve(c.value, parameters, s.table), false, s.table, at));
    }
    return predicate;
}

sql::Statement parseSelect(const QStringList& lines, bool parameterParsing) {
    sql::Statement st = sql::parse(lines, parameterParsing);
    if (st.kind != sql::Statement::Kind::Select)
        throw StoreError(sql::tableMessage(
            st.table, QStringLiteral("doar o instructiune SELECT se poate deschide.")));
    return st;
}

// Gives the DISTINCT column's field, or nothing for SELECT *. With DISTINCT A, ORDER BY A passes;
// ORDER BY B fails on the first entry and ORDER BY A, B on the second, as rows reduced to A have
// no B to sort by. An unknown column is reported first, with its own message.
std::optional<FieldDescriptor> checkSelect(const sql::Statement& st,
                                           const QList<FieldDescriptor>& fields) {
    std::optional<FieldDescriptor> distinctField;
    if (st.distinct)
        distinctField = field(fields, st.distinctColumn, st.table, sql::where(st.distinctPosition));
    for (qsizetype i = 0; i < st.orderBy.size(); ++i) {
        const QString at = sql::where(st.orderByPositions[i]);
        field(fields, st.orderBy[i], st.table, at);
        if (st.distinct && (i > 0 || st.orderBy[i].compare(st.distinctColumn, Qt::CaseInsensitive)))
            throw StoreError(sql::tableMessage(
                st.table, QStringLiteral("ORDER BY %1 trebuie sa numeasca doar coloana din "
                                         "DISTINCT (%2), %3.")
                              .arg(st.orderBy[i], st.distinctColumn, at)));
    }
    return distinctField;
}

// CREATE TABLE is handled before the file is opened, since its table must not exist yet.
void execute(const sql::Statement& s, const Parameters& parameters) {
    if (s.kind == sql::Statement::Kind::CreateTable) {
        create(s);
        return;
    }
    if (s.kind == sql::Statement::Kind::Select)
        throw StoreError(sql::tableMessage(
            s.table, QStringLiteral("o instructiune SELECT se deschide, nu se executa.")));

    DbfFile file = DbfFile::open(existingTable(s.table), DbfFile::Access::Write);
    execute(s, parameters, file);
}

// For a caller that already holds the table open for writing. The statement must name that same
// file; canonical paths are compared, so different spellings of one path or a symbolic link to it
// still agree.
void execute(const sql::Statement& s, const Parameters& parameters, DbfFile& file) {
    if (s.kind == sql::Statement::Kind::CreateTable || s.kind == sql::Statement::Kind::Select)
        throw StoreError(sql::tableMessage(
            s.table, QStringLiteral("doar INSERT, UPDATE si DELETE scriu o tabela deschisa.")));
    if (QFileInfo(existingTable(s.table)).canonicalFilePath() !=
        QFileInfo(file.path()).canonicalFilePath())
        throw StoreError(sql::tableMessage(
            s.table, QStringLiteral("instructiunea numeste alta tabela decat cea deschisa.")));
    QList<int> assigned;
    const QByteArray values = assignedRecord(file, s, parameters, assigned);
    if (s.kind == sql::Statement::Kind::Insert) {
        file.appendRecord(values);
        return;
    }

    const Predicate predicate = wherePredicate(s, file.fields(), parameters);
    // Matching records are gathered first and changed afterwards, so the condition sees the old
    // values: UPDATE ... SET A = 2 WHERE A = 1 tests each record before any is altered.
    QList<std::uint32_t> matched;
    file.forEachRecord([&](std::uint32_t number, const char* bytes) {
        // The first byte of a DBF record is its deletion flag, and '*' marks a deleted one, which
        // is neither updated nor deleted again.
        if (bytes[0] != '*' && predicate.matches(bytes))
            matched.append(number);
    });
    const bool deleting = s.kind == sql::Statement::Kind::Delete;
    file.changeRecords(matched, [&](char* record) {
        if (deleting) {
            // Just the flag is set; the record's fields keep their bytes.
            record[0] = '*';
            return;
        }
        // Copying the whole prepared record would blank the columns that SET does not name.
        // Offsets count from the deletion flag, so the same offset fits both buffers.
        for (int index : assigned) {
            const FieldDescriptor& f = file.fields()[index];
            std::memcpy(record + f.offset, values.constData() + f.offset, size_t(f.length));
        }
    });
}

} // namespace norvix::store::statement
