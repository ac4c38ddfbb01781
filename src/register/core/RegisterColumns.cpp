/*
 * Keeps the column table in static storage and hands it out as a view without copying, and builds
 * sort text that ends in the name and the identifier.
 */
#include "RegisterColumns.h"

namespace norvix::registering {

namespace {

constexpr RegisterColumn columns[] = {
    {"NUMEP", "Numele si prenumele", Qt::AlignLeft, 200},
    {"TATA", "Tatal", Qt::AlignLeft, 110},
    {"MAMA", "Mama", Qt::AlignLeft, 114},
    {"LOCALIT", "Localitatea", Qt::AlignLeft, 99},
    {"ADRESA", "Adresa", Qt::AlignLeft, 66},
    {"CNP", "C.N.P.", Qt::AlignHCenter, 83},
    {"SEX", "Sex", Qt::AlignHCenter, 28},
    {"DATAN", "Data nasterii", Qt::AlignHCenter, 71},
    {"DECEDAT", "Decedat", Qt::AlignHCenter, 54},
    {"DATAD", "Data decesului", Qt::AlignHCenter, 83},
    {"OBS", "Observatii", Qt::AlignLeft, 0},
};

} // namespace

std::span<const RegisterColumn> registerColumns() {
    return columns;
}

QString listingOrder(const QString& field) {
    const QString tieKeys = QStringLiteral("NUMEP, IDOM");
    // NUMEP already leads the tie keys, so it is not listed twice: "numep" gives "NUMEP, IDOM",
    // while "SEX" gives "SEX, NUMEP, IDOM".
    if (field.compare(QLatin1String("NUMEP"), Qt::CaseInsensitive) == 0)
        return tieKeys;
    return field + QStringLiteral(", ") + tieKeys;
}

} // namespace norvix::registering
