#pragma once

#include "store/PersonTable.h"
#include "store/Query.h"

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

// A person table in a temporary folder, made and filled through statements as the program
// makes and fills it.
struct Person {
    int idom = 0;
    QString name;
    QString locality;
    QString sex = QStringLiteral("B");
    QDate born;
    QDate died; // invalid: alive
    QString remarks;
};

class PersonTableFixture {
public:
    PersonTableFixture() {
        norvix::store::Query q;
        for (const QString& line : norvix::store::persontable::createStatement(dir_.path()))
            q.addLine(line);
        q.execute();
        path_ = dir_.path() + QStringLiteral("/Om.dbf");
    }

    // The register's insert, every value a parameter.
    void add(const Person& p) const {
        using norvix::store::ParameterValue;
        norvix::store::Query q;
        q.addLine(QStringLiteral("INSERT INTO \"%1\"").arg(path_));
        q.addLine(QStringLiteral("(IDOM, NUMEP, TATA, MAMA, ADRESA, LOCALIT, CNP, SEX, DATAN, "
                                 "DECEDAT, DATAD, OBS)"));
        q.addLine(QStringLiteral("VALUES (:IDOM, :NUMEP, :TATA, :MAMA, :ADRESA, :LOCALIT, :CNP, "
                                 ":SEX, :DATAN, :DECEDAT, :DATAD, :OBS)"));
        q.bindParameter(QStringLiteral("IDOM"), ParameterValue::fromNumber(p.idom));
        q.bindParameter(QStringLiteral("NUMEP"), ParameterValue::fromText(p.name));
        q.bindParameter(QStringLiteral("TATA"), ParameterValue::fromText(QStringLiteral("ION")));
        q.bindParameter(QStringLiteral("MAMA"), ParameterValue::fromText(QStringLiteral("ANA")));
        q.bindParameter(QStringLiteral("ADRESA"), ParameterValue::fromText(QString()));
        q.bindParameter(QStringLiteral("LOCALIT"), ParameterValue::fromText(p.locality));
        q.bindParameter(QStringLiteral("CNP"), ParameterValue::fromText(QString()));
        q.bindParameter(QStringLiteral("SEX"), ParameterValue::fromText(p.sex));
        q.bindParameter(QStringLiteral("DATAN"), p.born.isValid() ? ParameterValue::fromDate(p.born)
                                                                  : ParameterValue::null());
        q.bindParameter(QStringLiteral("DECEDAT"),
                        ParameterValue::fromText(p.died.isValid() ? QStringLiteral("DA")
                                                                  : QStringLiteral("NU")));
        q.bindParameter(QStringLiteral("DATAD"), p.died.isValid() ? ParameterValue::fromDate(p.died)
                                                                  : ParameterValue::null());
        q.bindParameter(QStringLiteral("OBS"), ParameterValue::fromText(p.remarks));
        q.execute();
    }

    // The listing as the register opens it.
    void openListing(norvix::store::Query& q,
                     const QString& order = QStringLiteral("NUMEP")) const {
        q.close();
        q.clearLines();
        q.addLine(QStringLiteral("SELECT *"));
        q.addLine(QStringLiteral("FROM \"%1\"").arg(path_));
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

    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
};
