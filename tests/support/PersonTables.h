#pragma once

#include "register/core/PersonRecord.h"
#include "store/DbfFile.h"
#include "store/PersonTable.h"
#include "store/Query.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace norvix::testing {

using registering::Deceased;
using registering::PersonRecord;
using registering::Sex;

// A person with what the person form asks for before it stores one: a name, a locality, a
// birth date; alive, a man.
PersonRecord ordinaryPerson(qlonglong id = 1, const QString& name = QStringLiteral("POPESCU ION"));

// A person by what most tests look at; dead when `died` is a date.
PersonRecord person(qlonglong id, const QString& name, const QString& locality, Sex sex = Sex::Male,
                    QDate born = {}, QDate died = {}, const QString& remarks = {});

// A person as its record's bytes are written, with what the person form never stores written
// over them when given: a blank identifier, a code of sex or death that is neither, a date no
// calendar has, a row marked deleted.
struct RawPerson : PersonRecord {
    RawPerson() = default;
    explicit RawPerson(PersonRecord person)
        : PersonRecord(std::move(person)) {}

    bool blankId = false;
    std::optional<QString> storedSex;      // SEX as it stands, "X" or blank
    std::optional<QString> storedDeceased; // DECEDAT as it stands
    QByteArray rawBorn;                    // when not empty, DATAN's eight bytes as they stand
    QByteArray rawDied;                    // and DATAD's
    bool deleted = false;
};

// The bytes of `person`'s record in `table`, for a test of how records are written.
QByteArray recordBytes(const store::DbfFile& table, const RawPerson& person);

// An empty person table made by the program's CREATE TABLE, filled through the register's
// insert or written record by record as raw bytes.
class PersonTable {
public:
    // Om.DBF in a temporary folder of its own.
    PersonTable();
    // Made at `tablePath`, whose folder exists.
    static PersonTable createdAt(const QString& tablePath);
    // One that the program has made already.
    static PersonTable existing(const QString& tablePath);

    // The data folder and the table as the program opens it.
    QString folder() const;
    const QString& path() const { return path_; }
    QString file(const QString& name) const;

    // Through the register's insert, one statement per person.
    void add(const PersonRecord& person) const;
    void add(const QList<PersonRecord>& persons) const;

    // Appended as records in one write, in order.
    void addRaw(const RawPerson& person) const;
    void addRaw(const QList<RawPerson>& persons) const;

    // The register's listing ordered by `order`, narrowed by `filter` when given, open.
    std::unique_ptr<store::Query> listing(const QString& order = QStringLiteral("NUMEP"),
                                          const QString& filter = {}) const;

private:
    explicit PersonTable(QString tablePath);

    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

} // namespace norvix::testing
