#pragma once

#include "DbfFile.h"
#include "ParameterValue.h"
#include "Predicate.h"
#include "SqlParser.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Running a parsed statement against its table file, and the pieces the query shares with it.
namespace norvix::store::statement {

using Parameters = QHash<QString, ParameterValue>; // keyed by the upper-case name

// The file a statement's path names. Letter case in the file name does not matter (Om.dbf,
// OM.DBF); an exact match is preferred. Throws StoreError when there is no such table.
QString existingTable(const QString& written);

// The file name as the system wants it; a backslash separates folders as it does on Windows.
QString localPath(const QString& written);

ParameterValue resolve(const sql::Value& value, const Parameters& parameters, const QString& table);

// The WHERE of a statement over the table's fields.
Predicate wherePredicate(const sql::Statement& statement, const QList<FieldDescriptor>& fields,
                         const Parameters& parameters);

// The field of that name; throws StoreError naming the table and `at` when there is none.
const FieldDescriptor& field(const QList<FieldDescriptor>& fields, const QString& name,
                             const QString& table, const QString& at);

// The lines of a SELECT; throws StoreError for any other statement.
sql::Statement parseSelect(const QStringList& lines, bool parameterParsing);

// Checks the columns a SELECT names against the table's fields and gives the field of a
// DISTINCT; throws StoreError naming what is wrong.
std::optional<FieldDescriptor> checkSelect(const sql::Statement& select,
                                           const QList<FieldDescriptor>& fields);

// CREATE TABLE, INSERT, UPDATE, DELETE; the bytes are on disk when it returns.
void execute(const sql::Statement& statement, const Parameters& parameters);

// An INSERT, UPDATE or DELETE on `table`, the statement's table already open for writing, so
// that the caller does more under the same write lock (takes the next identifier).
void execute(const sql::Statement& statement, const Parameters& parameters, DbfFile& table);

} // namespace norvix::store::statement
