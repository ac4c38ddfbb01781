/*
 * Turns a person into the statements and parameters that store it, and translates the sex and
 * death codes in both directions. The insert and update texts are built from the person table's
 * own column list, with one parameter named after each column, and bindPerson fills parameters by
 * those same names. The prepare functions set the text first and bind after it. The codes come
 * from two arrays indexed by the enum's value.
 */
#include "PersonRecord.h"

#include "store/PersonTable.h"
#include "store/Query.h"

namespace norvix::registering {

using store::ParameterValue;

namespace {

// The stored codes of each value, in the order of the enum.
constexpr const char* sexCodes[] = {"B", "F"};
constexpr const char* deceasedCodes[] = {"NU", "DA"};

// A code as text or as the bytes of its field, against a stored one.
bool isCode(QStringView code, const char* stored) {
    return code == QLatin1String(stored);
}

bool isCode(QByteArrayView code, const char* stored) {
    return code == QByteArrayView(stored);
}

// The value whose stored code `code` is, among the two of `Value`.
template <typename Value, typename Code>
std::optional<Value> valueOf(Code code, const char* const (&codes)[2]) {
    // The matching index becomes the enum value: "F" is at index 1, so it gives Sex::Female. The
    // match is exact, without trimming or case folding, so "f" gives nothing.
    for (int value = 0; value < 2; ++value)
        if (isCode(code, codes[value]))
            return Value(value);
    return std::nullopt;
}

// The columns the insert and the update write, in the table's order.
QStringList columnNames() {
    QStringList names;
    for (const store::FieldDescriptor& field : store::persontable::fields())
        names << field.name;
    return names;
}

// Both dates pass through here, so an unset one is bound as null.
ParameterValue dateValue(QDate date) {
    return date.isValid() ? ParameterValue::fromDate(date) : ParameterValue::null();
}

// The old lines go first, so a statement used before keeps nothing of its earlier text.
void setLines(store::Query& statement, const QStringList& lines) {
    statement.clearLines();
    for (const QString& line : lines)
        statement.addLine(line);
}

} // namespace

QString storedCode(Sex sex) {
    return QLatin1String(sexCodes[int(sex)]);
}

QString storedCode(Deceased deceased) {
    return QLatin1String(deceasedCodes[int(deceased)]);
}

std::optional<Sex> sexOfCode(QStringView code) {
    return valueOf<Sex>(code, sexCodes);
}

std::optional<Sex> sexOfCode(QByteArrayView code) {
    return valueOf<Sex>(code, sexCodes);
}

std::optional<Deceased> deceasedOfCode(QStringView code) {
    return valueOf<Deceased>(code, deceasedCodes);
}

std::optional<Deceased> deceasedOfCode(QByteArrayView code) {
    return valueOf<Deceased>(code, deceasedCodes);
}

QString displayWord(Sex sex) {
    return sex == Sex::Male ? QStringLiteral("bărbătesc") : QStringLiteral("femeiesc");
}

QStringList insertStatement(const QString& tablePath) {
    const QStringList columns = columnNames();
    // For columns IDOM and NUMEP this gives "(IDOM, NUMEP)" and "VALUES (:IDOM, :NUMEP)". The join
    // writes a colon between names, so the first one stands in the literal.
    return {QStringLiteral("INSERT INTO ") + store::persontable::quotedPath(tablePath),
            QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
            QStringLiteral("VALUES (:") + columns.join(QStringLiteral(", :")) + QLatin1Char(')')};
}

QStringList updateStatement(const QString& tablePath) {
    QStringList assignments;
    // Skips the first column, which must be IDOM: the WHERE line uses it to find the row. Another
    // column placed first would be left out of the update.
    for (const QString& column : columnNames().mid(1))
        assignments << column + QStringLiteral("=:") + column;
    return {QStringLiteral("UPDATE ") + store::persontable::quotedPath(tablePath),
            QStringLiteral("SET ") + assignments.join(QStringLiteral(", ")),
            QStringLiteral("WHERE IDOM=:IDOM")};
}

QStringList deleteStatement(const QString& tablePath, qlonglong id) {
    return {QStringLiteral("DELETE FROM ") + store::persontable::quotedPath(tablePath),
            QStringLiteral("WHERE IDOM=%1").arg(id)};
}

// The names here must match the table's column names, from which the parameters are made; a column
// added there needs its binding here.
void bindPerson(store::Query& statement, const PersonRecord& person) {
    const auto text = [&](const char* name, const QString& value) {
        statement.bindParameter(QLatin1String(name), ParameterValue::fromText(value));
    };
    // A double holds whole numbers exactly up to 2^53, so identifiers within that range are bound
    // unchanged.
    statement.bindParameter(QStringLiteral("IDOM"), ParameterValue::fromNumber(double(person.id)));
    text("NUMEP", person.name);
    text("TATA", person.father);
    text("MAMA", person.mother);
    text("ADRESA", person.address);
    text("LOCALIT", person.locality);
    text("CNP", person.code);
    text("SEX", storedCode(person.sex));
    statement.bindParameter(QStringLiteral("DATAN"), dateValue(person.born));
    // A person with neither code is bound as empty text, since there is no enum value to look up.
    text("DECEDAT", person.deceased ? storedCode(*person.deceased) : QString());
    statement.bindParameter(QStringLiteral("DATAD"), dateValue(person.died));
    text("OBS", person.remarks);
}

void prepareInsert(store::Query& statement, const QString& tablePath, const PersonRecord& person) {
    setLines(statement, insertStatement(tablePath));
    bindPerson(statement, person);
}

void prepareUpdate(store::Query& statement, const QString& tablePath, const PersonRecord& person) {
    setLines(statement, updateStatement(tablePath));
    bindPerson(statement, person);
}

void prepareDelete(store::Query& statement, const QString& tablePath, qlonglong id) {
    setLines(statement, deleteStatement(tablePath, id));
}

} // namespace norvix::registering
