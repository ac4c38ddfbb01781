#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The audit of a whole register: what the person form would have refused or could not see,
// found in one pass over the person table of a data folder.
namespace norvix::registering {

// In the order the report lists them.
enum class FindingKind {
    IncorrectCode,      // a code the person form would refuse
    SexDisagrees,       // a correct code whose sex is not SEX
    BirthDateDisagrees, // a correct code whose birth date is not DATAN
    RepeatedCode,       // the same code on two persons or more, each one a finding
    UnknownSex,         // SEX neither "B" nor "F"
    UnknownDeceased,    // DECEDAT neither "DA" nor "NU"
    DeadWithoutDate,    // "DA" without a death date
    AliveWithDate,      // "NU" with a death date
    NoBirthDate,        // a blank or unreadable DATAN
    UnreadableDeathDate,
    DeathBeforeBirth,
    DeathInFuture,
    BirthInFuture,
    TooOld,        // living, and older than maximumAge
    BlankName,     // NUMEP
    BlankLocality, // LOCALIT
    RepeatedId,    // the same IDOM on two persons or more, each one a finding
    BlankId,
    CounterBehind, // the next identifier of Norvix.ini already belongs to a person
};
inline constexpr int findingKindCount = int(FindingKind::CounterBehind) + 1;

// A living person older than this many years is a finding.
inline constexpr int maximumAge = 120;

// The short description of a kind, as the report words it.
QString describe(FindingKind kind);

struct Finding {
    FindingKind kind;
    QString idom;       // as the table shows it; empty when blank, and for the settings counter
    QString name;       // NUMEP
    QStringList values; // the values concerned, each "FIELD=value"
};

struct AuditReport {
    QList<Finding>
        findings; // by kind, then in the table's order (a repeated value's holders together)
    std::array<int, findingKindCount> counts{};

    bool clean() const { return findings.isEmpty(); }
};

// The report as norvix-cli check prints it: one line per finding, "IDOM<TAB>NUMEP<TAB>
// description<TAB>value...", an empty line, then "description<TAB>count" for every kind and
// "total<TAB>count".
QStringList reportLines(const AuditReport& report);

// Audits the person table and the settings counter of `dataFolder` as of `today`. Reads the
// table once, from start to end; only the records of repeated values are read again, to name
// them. Throws StoreError when the table or the settings file cannot be read.
AuditReport auditRegister(const QString& dataFolder, QDate today);

} // namespace norvix::registering
