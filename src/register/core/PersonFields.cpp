/*
 * Looks up the person columns once against an open table and keeps their descriptors, refusing a
 * table that lacks one of them.
 */
#include "PersonFields.h"

#include "store/StoreError.h"

namespace norvix::registering {

namespace {

store::FieldDescriptor column(const store::DbfFile& table, const char* name) {
    const int index = table.fieldIndex(QString::fromLatin1(name));
    if (index < 0)
        throw store::StoreError(
            QStringLiteral("Tabela %1 nu are coloana %2.").arg(table.path(), QLatin1String(name)));
    return table.fields()[index];
}

} // namespace

// Members initialise in their declaration order, so with both IDOM and CNP absent the exception
// names IDOM.
PersonFields::PersonFields(const store::DbfFile& table)
    : idom(column(table, "IDOM"))
    , numep(column(table, "NUMEP"))
    , localit(column(table, "LOCALIT"))
    , cnp(column(table, "CNP"))
    , sex(column(table, "SEX"))
    , datan(column(table, "DATAN"))
    , decedat(column(table, "DECEDAT"))
    , datad(column(table, "DATAD")) {}

} // namespace norvix::registering
