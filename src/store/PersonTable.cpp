/*
 * Describes the person table in one list of columns and derives its creating statement from it, so
 * a column changed in fields() changes in the statement too. Paths are put together from the data
 * folder and the table's name, and quoted before they enter a statement. The highest identifier is
 * found by a pass over the records, not from an index.
 */
#include "PersonTable.h"

#include "FieldCodec.h"
#include "platform/FileNames.h"

#include <cmath>

namespace norvix::store::persontable {

QString path(const QString& dataFolder) {
    return dataFolder + QLatin1Char('/') + fileName;
}

bool exists(const QString& dataFolder) {
    return platform::files::existsIgnoringCase(dataFolder + QLatin1Char('/') + createdName);
}

QString quotedPath(const QString& path) {
    QString inner = path;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QList<FieldDescriptor> fields() {
    const auto text = [](const char* name, int length) {
        return FieldDescriptor{QString::fromLatin1(name), FieldType::Character, length, 0, 0};
    };
    const auto date = [](const char* name) {
        return FieldDescriptor{QString::fromLatin1(name), FieldType::Date, 8, 0, 0};
    };
    return {{QStringLiteral("IDOM"), FieldType::Numeric, 10, 0, 0},
            text("NUMEP", numepLength),
            text("TATA", parentLength),
            text("MAMA", parentLength),
            text("ADRESA", adresaLength),
            text("LOCALIT", localitLength),
            text("CNP", 13),
            text("SEX", 1),
            date("DATAN"),
            text("DECEDAT", 2),
            date("DATAD"),
            text("OBS", obsLength)};
}

std::optional<qint64> highestIdentifier(const QString& tablePath) {
    return highestIdentifier(DbfFile::open(tablePath, DbfFile::Access::Shared));
}

std::optional<qint64> highestIdentifier(const DbfFile& table) {
    // A table without the column gives the same answer as one without any number in it: none, not
    // zero.
    const int index = table.fieldIndex(u"IDOM");
    if (index < 0)
        return std::nullopt;
    const FieldDescriptor& field = table.fields()[index];
    std::optional<double> highest;
    table.forEachRecord([&](std::uint32_t, const char* record) {
        // Rows whose field holds no number are passed over, so a blank identifier does not count
        // as 0.
        const std::optional<double> value = fieldcodec::number(field, record);
        if (value && (!highest || *value > *highest))
            highest = value;
    });
    if (!highest)
        return std::nullopt;
    // Rounded down, also below zero: 12.7 gives 12 and -2.5 gives -3.
    return qint64(std::floor(*highest));
}

QStringList createStatement(const QString& dataFolder) {
    return createStatementFor(dataFolder + QLatin1Char('/') + createdName);
}

QStringList createStatementFor(const QString& tablePath) {
    QStringList lines{QStringLiteral("CREATE TABLE ") + quotedPath(tablePath), QStringLiteral("(")};
    for (const FieldDescriptor& field : fields()) {
        QString type;
        if (field.type == FieldType::Numeric)
            type = QStringLiteral("DECIMAL(%1,%2)").arg(field.length).arg(field.decimals);
        else if (field.type == FieldType::Date)
            type = QStringLiteral("DATE");
        else
            type = QStringLiteral("CHAR(%1)").arg(field.length);
        // Names are padded to 11 places, which leaves a blank before the type: IDOM gets seven of
        // them, then DECIMAL(10,0) and a comma.
        lines << field.name.leftJustified(11) + type + QLatin1Char(',');
    }
    // The statement closes on the last column's line.
    lines.last().chop(1);
    lines.last() += QStringLiteral(" )");
    return lines;
}

} // namespace norvix::store::persontable
