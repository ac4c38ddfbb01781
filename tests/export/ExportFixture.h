#pragma once

#include "store/PersonTable.h"
#include "store/Query.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A data folder with a person table of a few persons, made through statements as the program
// makes them, and the register's listing of it, ordered by name.
class ExportFixture {
public:
    struct Person {
        int idom = 0;
        QString name, father, mother, address, locality, code;
        QString sex = QStringLiteral("B");
        QDate born;
        QDate died; // invalid: alive
        QString remarks;
    };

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
             QStringLiteral("B"),
             QDate(1983, 5, 17),
             {},
             QStringLiteral("vecin, \"Nea Ion\"")},
            {2, QStringLiteral("ANDREI ŢIPLEA"), QString(), QString(),
             QStringLiteral("Nr. 12, ap. 4"), QStringLiteral("ÎNTORSURA"),
             QStringLiteral("2750101080021"), QStringLiteral("F"), QDate(1975, 1, 1),
             QDate(2020, 3, 4), QString()},
            {3,
             QStringLiteral("POP ANA"),
             QStringLiteral("ION"),
             QStringLiteral("ANA"),
             QString(),
             QStringLiteral("BRAN"),
             QStringLiteral("007"),
             QStringLiteral("F"),
             QDate(2001, 12, 31),
             {},
             QStringLiteral("<b>&amp;</b>")},
        };
    }

    explicit ExportFixture(const QList<Person>& persons = sample()) {
        run(norvix::store::persontable::createStatement(dir_.path()));
        for (const Person& person : persons)
            add(person);
    }

    QString dataFolder() const { return dir_.path(); }
    QString tablePath() const { return norvix::store::persontable::path(dir_.path()); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    void add(const Person& p) const {
        using norvix::store::ParameterValue;
        norvix::store::Query q;
        q.addLine(QStringLiteral("INSERT INTO ") +
                  norvix::store::persontable::quotedPath(tablePath()));
        q.addLine(QStringLiteral("(IDOM, NUMEP, TATA, MAMA, ADRESA, LOCALIT, CNP, SEX, DATAN, "
                                 "DECEDAT, DATAD, OBS)"));
        q.addLine(QStringLiteral("VALUES (:IDOM, :NUMEP, :TATA, :MAMA, :ADRESA, :LOCALIT, :CNP, "
                                 ":SEX, :DATAN, :DECEDAT, :DATAD, :OBS)"));
        const auto text = [&](const char* name, const QString& value) {
            q.bindParameter(QLatin1String(name), ParameterValue::fromText(value));
        };
        q.bindParameter(QStringLiteral("IDOM"), ParameterValue::fromNumber(p.idom));
        text("NUMEP", p.name);
        text("TATA", p.father);
        text("MAMA", p.mother);
        text("ADRESA", p.address);
        text("LOCALIT", p.locality);
        text("CNP", p.code);
        text("SEX", p.sex);
        q.bindParameter(QStringLiteral("DATAN"), ParameterValue::fromDate(p.born));
        text("DECEDAT", p.died.isValid() ? QStringLiteral("DA") : QStringLiteral("NU"));
        q.bindParameter(QStringLiteral("DATAD"), p.died.isValid() ? ParameterValue::fromDate(p.died)
                                                                  : ParameterValue::null());
        text("OBS", p.remarks);
        q.execute();
    }

    // The register's listing, ordered by name (or `order`), open.
    std::unique_ptr<norvix::store::Query> listing(const QString& order = QStringLiteral("NUMEP"),
                                                  const QString& filter = {}) const {
        auto query = std::make_unique<norvix::store::Query>();
        query->addLine(QStringLiteral("SELECT *"));
        query->addLine(QStringLiteral("FROM ") +
                       norvix::store::persontable::quotedPath(tablePath()));
        query->addLine(QStringLiteral("ORDER BY ") + order);
        if (!filter.isEmpty()) {
            query->setFilterText(filter);
            query->setFiltered(true);
        }
        query->open();
        return query;
    }

private:
    static void run(const QStringList& lines) {
        norvix::store::Query q;
        for (const QString& line : lines)
            q.addLine(line);
        q.execute();
    }

    QTemporaryDir dir_;
};
