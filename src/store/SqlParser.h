#pragma once

#include "DbfFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The statement subset the program writes, parsed from the query's lines into a plain
// description that the executor and the query act on.
namespace norvix::store::sql {

enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// Where something stands in the statement, for messages: counted from 1.
struct Position {
    int line = 1;
    int column = 1;
};

struct Value {
    enum class Kind { Parameter, Text, Number, Null };
    Kind kind = Kind::Null;
    QString text; // the literal's text, or the parameter's name
    double number = 0;
    Position position;
};

struct Comparison {
    QString column;
    Op op = Op::Equal;
    Value value;
    Position position;
};

struct ColumnDefinition {
    FieldDescriptor field;
    Position position;
};

struct Assignment {
    QString column;
    Value value;
    Position position;
};

struct Statement {
    enum class Kind { CreateTable, Insert, Update, Delete, Select };
    Kind kind = Kind::Select;
    QString table; // the path as written between the double quotes

    QList<ColumnDefinition> columns; // CREATE TABLE

    QList<Assignment> assignments; // INSERT (column list with its values) and UPDATE

    QList<Comparison> where; // joined by AND

    bool distinct = false;
    QString distinctColumn;
    Position distinctPosition;
    // ORDER BY: the first column decides, each next one only among rows equal in the ones
    // before it.
    QStringList orderBy;
    QList<Position> orderByPositions;
};

// Parses the lines joined as one statement; throws StoreError naming what was expected and
// where. With parameters off, a colon is no parameter marker (and outside a quoted text it is
// then simply out of place).
Statement parse(const QStringList& lines, bool parameters);

// "la linia 2, coloana 5": the common tail of messages that point into a statement.
QString where(Position position);

// Prefix of every message about a table: the clerk sees which file was concerned.
QString tableMessage(const QString& table, const QString& what);

} // namespace norvix::store::sql
