/*
 * Fills person tables for tests by two routes: the register's insert statement, or record bytes
 * appended straight to the DBF file. For the second, recordBytes() looks each column up by name in
 * the opened table and addRaw() appends what it returns. A PersonTable holds just the path, and
 * the temporary folder when it made one, so its methods work from that path.
 */
#include "PersonTables.h"

#include "store/DbfFile.h"
#include "store/FieldCodec.h"
#include "store/PersonTable.h"
#include "store/Query.h"

#include <QFileInfo>

#include <cstring>
#include <stdexcept>

namespace norvix::testing {

namespace persontable = store::persontable;
namespace codec = store::fieldcodec;
using store::DbfFile;
using store::Query;

PersonRecord ordinaryPerson(qlonglong id, const QString& name) {
    PersonRecord person;
    person.id = id;
    person.name = name;
    person.locality = QStringLiteral("BRAN");
    person.born = QDate(1980, 1, 1);
    return person;
}

PersonRecord person(qlonglong id, const QString& name, const QString& locality, Sex sex, QDate born,
                    QDate died, const QString& remarks) {
    PersonRecord p;
    p.id = id;
    p.name = name;
    p.locality = locality;
    p.sex = sex;
    p.born = born;
    // Derived from the date: without a valid one the person is recorded as alive, not as unknown.
    p.deceased = died.isValid() ? Deceased::Yes : Deceased::No;
    p.died = died;
    p.remarks = remarks;
    return p;
}

namespace {

void run(const QStringList& lines) {
    Query statement;
    for (const QString& line : lines)
        statement.addLine(line);
    statement.execute();
}

} // namespace

// Starts from the table's blank record, so a field skipped here keeps its blank bytes. A column
// the table lacks throws std::logic_error.
QByteArray recordBytes(const DbfFile& table, const RawPerson& person) {
    QByteArray record = table.blankRecord();
    char* bytes = record.data();
    const auto field = [&](const char* name) {
        const int index = table.fieldIndex(QString::fromLatin1(name));
        if (index < 0)
            throw std::logic_error(std::string("the person table has no ") + name);
        return table.fields()[index];
    };
    // Raw bytes go in last and so win over a valid date given with them. The copy takes exactly
    // eight bytes, so a raw value that is not empty must hold at least eight.
    const auto date = [&](const char* name, QDate value, const QByteArray& raw) {
        if (value.isValid())
            codec::writeDate(field(name), value, bytes);
        if (!raw.isEmpty())
            std::memcpy(bytes + field(name).offset, raw.constData(), 8);
    };
    if (!person.blankId)
        codec::writeNumber(field("IDOM"), double(person.id), bytes);
    codec::writeText(field("NUMEP"), person.name, bytes);
    codec::writeText(field("TATA"), person.father, bytes);
    codec::writeText(field("MAMA"), person.mother, bytes);
    codec::writeText(field("ADRESA"), person.address, bytes);
    codec::writeText(field("LOCALIT"), person.locality, bytes);
    codec::writeText(field("CNP"), person.code, bytes);
    // A stored code that is set wins over the person's sex, even when it is an empty text.
    codec::writeText(field("SEX"), person.storedSex.value_or(storedCode(person.sex)), bytes);
    date("DATAN", person.born, person.rawBorn);
    // Three cases: the stored text when set, else the code of `deceased`, else an empty text when
    // neither is known.
    codec::writeText(
        field("DECEDAT"),
        person.storedDeceased.value_or(person.deceased ? storedCode(*person.deceased) : QString()),
        bytes);
    date("DATAD", person.died, person.rawDied);
    codec::writeText(field("OBS"), person.remarks, bytes);
    // The first byte of a DBF record is its deletion flag; an asterisk marks the row deleted while
    // its fields stay readable.
    if (person.deleted)
        record[0] = '*';
    return record;
}

// dir_ is declared before path_, so the folder exists by the time the path is built from it.
PersonTable::PersonTable()
    : dir_(std::make_unique<QTemporaryDir>())
    , path_(persontable::path(dir_->path())) {
    run(persontable::createStatement(dir_->path()));
}

// dir_ stays null here, so the table's folder is left in place when this object goes.
PersonTable::PersonTable(QString tablePath)
    : path_(std::move(tablePath)) {}

PersonTable PersonTable::createdAt(const QString& tablePath) {
    run(persontable::createStatementFor(tablePath));
    return PersonTable(tablePath);
}

PersonTable PersonTable::existing(const QString& tablePath) {
    return PersonTable(tablePath);
}

QString PersonTable::folder() const {
    return QFileInfo(path_).absolutePath();
}

QString PersonTable::file(const QString& name) const {
    return folder() + QLatin1Char('/') + name;
}

void PersonTable::add(const PersonRecord& person) const {
    Query insert;
    registering::prepareInsert(insert, path_, person);
    insert.execute();
}

void PersonTable::add(const QList<PersonRecord>& persons) const {
    for (const PersonRecord& person : persons)
        add(person);
}

void PersonTable::addRaw(const RawPerson& person) const {
    addRaw(QList<RawPerson>{person});
}

// All records are built before the append: three persons make one call with three records end to
// end, and a missing column throws before anything is written.
void PersonTable::addRaw(const QList<RawPerson>& persons) const {
    DbfFile table = DbfFile::open(path_, DbfFile::Access::Exclusive);
    QByteArray records;
    for (const RawPerson& person : persons)
        records += recordBytes(table, person);
    table.appendRecords(records);
}

std::unique_ptr<Query> PersonTable::listing(const QString& order, const QString& filter) const {
    auto query = std::make_unique<Query>();
    query->addLine(QStringLiteral("SELECT *"));
    query->addLine(QStringLiteral("FROM ") + persontable::quotedPath(path_));
    query->addLine(QStringLiteral("ORDER BY ") + order);
    // The filter is set before open(), so the query is already narrowed when the caller gets it.
    if (!filter.isEmpty()) {
        query->setFilterText(filter);
        query->setFiltered(true);
    }
    query->open();
    return query;
}

} // namespace norvix::testing
