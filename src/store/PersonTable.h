#pragma once

#include "DbfFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The person table Om.dbf of the data folder.
namespace norvix::store::persontable {

// The name under which the table is created, and the one by which it is opened; the program
// matches file names without regard to letter case, so both mean the same file.
inline const QString createdName = QStringLiteral("Om.DBF");
inline const QString fileName = QStringLiteral("Om.dbf");

inline constexpr int columnCount = 12;

// Lengths of the text columns that the person form fills: a field never takes more than its
// column stores.
inline constexpr int numepLength = 50;
inline constexpr int parentLength = 24; // TATA and MAMA
inline constexpr int adresaLength = 60;
inline constexpr int localitLength = 24;
inline constexpr int obsLength = 200;

// `dataFolder` followed by the table's name.
QString path(const QString& dataFolder);

// Whether the data folder holds the table, under its name in any letter case.
bool exists(const QString& dataFolder);

// A table's path as a statement names it: between double quotes, a quote inside doubled, so
// that no folder name can end the path early and add to the statement.
QString quotedPath(const QString& path);

// The columns, in their order, as the creating statement makes them in the file.
QList<FieldDescriptor> fields();

// The highest IDOM in the table at `tablePath`, deleted rows included; none when no row holds a
// number there.
std::optional<qint64> highestIdentifier(const QString& tablePath);
// The same over a table that is open.
std::optional<qint64> highestIdentifier(const DbfFile& table);

// The lines of the statement that creates the empty table in `dataFolder`.
QStringList createStatement(const QString& dataFolder);

// The same statement for a table file of any name and place.
QStringList createStatementFor(const QString& tablePath);

} // namespace norvix::store::persontable
