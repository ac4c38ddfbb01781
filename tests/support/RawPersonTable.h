#pragma once

#include "store/DbfFile.h"
#include "store/FieldCodec.h"
#include "store/PersonTable.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <cstring>

// A data folder whose person table is written record by record, field by field, so that a
// test can hold what the person form never stores: a blank identifier, an unknown sex, a date
// no calendar has.
class RawPersonTable {
public:
    struct Person {
        QString idom = QStringLiteral("1"); // empty: blank
        QString name = QStringLiteral("POPESCU ION");
        QString locality = QStringLiteral("BRAN");
        QString cnp;
        QString sex = QStringLiteral("B");
        QDate born = QDate(1980, 1, 1); // invalid: blank
        QString deceased = QStringLiteral("NU");
        QDate died;         // invalid: blank
        QByteArray rawBorn; // when not empty, DATAN's eight bytes as they stand
        QByteArray rawDied; // and DATAD's
        bool deleted = false;
    };

    RawPersonTable() {
        norvix::store::DbfFile::create(dir_.path() + QLatin1Char('/') +
                                           norvix::store::persontable::createdName,
                                       norvix::store::persontable::fields());
    }

    QString folder() const { return dir_.path(); }

    void add(const Person& person) {
        namespace codec = norvix::store::fieldcodec;
        auto table = norvix::store::DbfFile::open(norvix::store::persontable::path(folder()),
                                                  norvix::store::DbfFile::Access::Exclusive);
        QByteArray record = table.blankRecord();
        const auto field = [&](const char* name) {
            return table.fields()[table.fieldIndex(QString::fromLatin1(name))];
        };
        char* bytes = record.data();
        if (!person.idom.isEmpty())
            codec::writeNumber(field("IDOM"), person.idom.toDouble(), bytes);
        codec::writeText(field("NUMEP"), person.name, bytes);
        codec::writeText(field("LOCALIT"), person.locality, bytes);
        codec::writeText(field("CNP"), person.cnp, bytes);
        codec::writeText(field("SEX"), person.sex, bytes);
        if (person.born.isValid())
            codec::writeDate(field("DATAN"), person.born, bytes);
        if (!person.rawBorn.isEmpty())
            std::memcpy(bytes + field("DATAN").offset, person.rawBorn.constData(), 8);
        codec::writeText(field("DECEDAT"), person.deceased, bytes);
        if (person.died.isValid())
            codec::writeDate(field("DATAD"), person.died, bytes);
        if (!person.rawDied.isEmpty())
            std::memcpy(bytes + field("DATAD").offset, person.rawDied.constData(), 8);
        table.appendRecord(record);
        if (person.deleted)
            table.markDeleted(table.recordCount() - 1);
    }

private:
    QTemporaryDir dir_;
};
