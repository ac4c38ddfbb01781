#pragma once

#include "PersonTables.h"
#include "store/Query.h"

#include <QDate>
#include <QStringList>

using norvix::testing::PersonRecord;
using norvix::testing::Sex;

// A person of the tables below: parents ION and ANA, no address and no code.
inline PersonRecord person(int id, const QString& name, const QString& locality, Sex sex,
                           QDate born = {}, QDate died = {}, const QString& remarks = {}) {
    PersonRecord p = norvix::testing::person(id, name, locality, sex, born, died, remarks);
    p.father = QStringLiteral("ION");
    p.mother = QStringLiteral("ANA");
    return p;
}

// A person table in a temporary folder, made and filled through statements as the program
// makes and fills it.
class PersonTableFixture : public norvix::testing::PersonTable {
public:
    // The listing as the register opens it.
    void openListing(norvix::store::Query& q,
                     const QString& order = QStringLiteral("NUMEP")) const {
        q.close();
        q.clearLines();
        q.addLine(QStringLiteral("SELECT *"));
        q.addLine(QStringLiteral("FROM \"%1\"").arg(path()));
        q.addLine(QStringLiteral("ORDER BY %1").arg(order));
        q.open();
    }

    // One field of every presented row, in order.
    static QStringList column(norvix::store::Query& q, const QString& field) {
        QStringList values;
        for (q.first(); !q.atEnd(); q.next())
            values.append(q.text(field));
        return values;
    }
};
