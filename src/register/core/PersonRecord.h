#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace norvix::store {
class Query;
}

// A person of the register as the person form edits it and the statements store it, with the
// codes the person table keeps for the sex and the death.
namespace norvix::registering {

// The order of each enum is that of its codes in PersonRecord.cpp.
enum class Sex { Male, Female };
enum class Deceased { No, Yes };

// The stored codes: "B" and "F" for the sex, "NU" and "DA" for the death.
QString storedCode(Sex sex);
QString storedCode(Deceased deceased);
// The value a stored code stands for; none for anything else (a blank, a lower-case letter,
// a value another program wrote).
std::optional<Sex> sexOfCode(QStringView code);
std::optional<Sex> sexOfCode(QByteArrayView code);
std::optional<Deceased> deceasedOfCode(QStringView code);
std::optional<Deceased> deceasedOfCode(QByteArrayView code);

// The word the program shows for a sex: "bărbătesc", "femeiesc".
QString displayWord(Sex sex);

struct PersonRecord {
    qlonglong id = 0; // IDOM
    QString name;     // NUMEP
    QString father;   // TATA
    QString mother;   // MAMA
    QString address;  // ADRESA
    QString locality; // LOCALIT
    QString code;     // CNP
    Sex sex = Sex::Male;
    QDate born; // DATAN; invalid: not known, stored blank
    // None stores a blank: a change keeps what the form showed for a person whose stored value
    // was neither code.
    std::optional<Deceased> deceased = Deceased::No;
    QDate died;      // DATAD; invalid: stored blank
    QString remarks; // OBS
};

// The register's statements over the person table at `tablePath`, every value of the person a
// parameter (:IDOM, :NUMEP, ...). The update addresses the person by :IDOM; the delete names
// the identifier in its text.
QStringList insertStatement(const QString& tablePath);
QStringList updateStatement(const QString& tablePath);
QStringList deleteStatement(const QString& tablePath, qlonglong id);

// Binds every field of `person` to the parameters of the insert and the update.
void bindPerson(store::Query& statement, const PersonRecord& person);

// Sets `statement` to the insert, or the update, of `person` with its values bound; the caller
// executes it.
void prepareInsert(store::Query& statement, const QString& tablePath, const PersonRecord& person);
void prepareUpdate(store::Query& statement, const QString& tablePath, const PersonRecord& person);
void prepareDelete(store::Query& statement, const QString& tablePath, qlonglong id);

} // namespace norvix::registering
