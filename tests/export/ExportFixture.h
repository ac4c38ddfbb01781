#pragma once

#include "PersonTables.h"

#include <QDate>
#include <QList>
#include <QString>

// A data folder with a person table of a few persons, made through the register's statements,
// for the register's listing of it.
class ExportFixture : public norvix::testing::PersonTable {
public:
    using Person = norvix::testing::PersonRecord;
    using Sex = norvix::testing::Sex;
    using Deceased = norvix::testing::Deceased;

    // Romanian letters, a deceased person, an empty remark, a code that reads as a number.
    static QList<Person> sample() {
        return {
            {1,
             QStringLiteral("ŞTEFĂNESCU ION"),
             QStringLiteral("VASILE"),
             QStringLiteral("MARIA"),
             QStringLiteral("Str. Morii 3"),
             QStringLiteral("BRAN"),
             QStringLiteral("1830517080012"),
             Sex::Male,
             QDate(1983, 5, 17),
             Deceased::No,
             {},
             QStringLiteral("vecin, \"Nea Ion\"")},
            {2, QStringLiteral("ANDREI ŢIPLEA"), QString(), QString(),
             QStringLiteral("Nr. 12, ap. 4"), QStringLiteral("ÎNTORSURA"),
             QStringLiteral("2750101080021"), Sex::Female, QDate(1975, 1, 1), Deceased::Yes,
             QDate(2020, 3, 4), QString()},
            {3,
             QStringLiteral("POP ANA"),
             QStringLiteral("ION"),
             QStringLiteral("ANA"),
             QString(),
             QStringLiteral("BRAN"),
             QStringLiteral("007"),
             Sex::Female,
             QDate(2001, 12, 31),
             Deceased::No,
             {},
             QStringLiteral("<b>&amp;</b>")},
        };
    }

    explicit ExportFixture(const QList<Person>& persons = sample()) { add(persons); }
};
