#include "Commands.h"

#include "platform/DateFormat.h"
#include "store/Query.h"

#include <QList>
#include <QRegularExpression>

#include <utility>

using norvix::store::ParameterValue;
using norvix::store::Query;

namespace {

const QString usage =
    QStringLiteral("sql [--filter TEXT] [--count] [--param NAME=TEXT]... [--number NAME=NUMBER]... "
                   "[--date NAME=DATE]... [--null NAME]... LINE...");

struct SqlCommand {
    QString filter;
    bool hasFilter = false;
    bool count = false;
    QList<std::pair<QString, ParameterValue>> parameters;
    QStringList lines;
};

// A parameter name as the statement writes it after the colon; a leading colon is forgiven.
bool takeName(QString name, QString& result) {
    if (name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch())
        return false;
    result = name;
    return true;
}

// Parses the command line; on a fault returns false with `problem` naming it.
bool parse(const QStringList& args, SqlCommand& command, QString& problem) {
    bool optionsOver = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsOver || !arg.startsWith(QLatin1String("--"))) {
            command.lines << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsOver = true;
            continue;
        }
        if (arg == QLatin1String("--count")) {
            command.count = true;
            continue;
        }
        static const QStringList withValue{QStringLiteral("--filter"), QStringLiteral("--param"),
                                           QStringLiteral("--number"), QStringLiteral("--date"),
                                           QStringLiteral("--null")};
        if (!withValue.contains(arg)) {
            problem = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
        if (i + 1 >= args.size()) {
            problem = QStringLiteral("%1 needs a value").arg(arg);
            return false;
        }
        const QString value = args[++i];
        if (arg == QLatin1String("--filter")) {
            command.filter = value;
            command.hasFilter = true;
            continue;
        }
        QString name;
        if (arg == QLatin1String("--null")) {
            if (!takeName(value, name)) {
                problem = QStringLiteral("--null: \"%1\" is not a parameter name").arg(value);
                return false;
            }
            command.parameters.append({name, ParameterValue::null()});
            continue;
        }
        const qsizetype equals = value.indexOf(QLatin1Char('='));
        if (equals < 0 || !takeName(value.left(equals), name)) {
            problem = QStringLiteral("%1: \"%2\" is not NAME=VALUE").arg(arg, value);
            return false;
        }
        const QString text = value.mid(equals + 1);
        if (arg == QLatin1String("--param")) {
            command.parameters.append({name, ParameterValue::fromText(text)});
        } else if (arg == QLatin1String("--number")) {
            bool ok = false;
            const double number = text.trimmed().toDouble(&ok);
            if (!ok) {
                problem = QStringLiteral("--number %1: \"%2\" is not a number").arg(name, text);
                return false;
            }
            command.parameters.append({name, ParameterValue::fromNumber(number)});
        } else {
            const QDate date = norvix::dates::fromText(text);
            if (!date.isValid()) {
                problem = QStringLiteral("--date %1: \"%2\" is not a date in the format %3")
                              .arg(name, text, norvix::dates::format());
                return false;
            }
            command.parameters.append({name, ParameterValue::fromDate(date)});
        }
    }
    if (command.lines.isEmpty()) {
        problem = QStringLiteral("no statement line given");
        return false;
    }
    return true;
}

bool isSelect(const QStringList& lines) {
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return select.match(lines.join(QLatin1Char(' '))).hasMatch();
}

// A value as one cell of its line: a TAB, a line break or a backslash inside it is written as
// \t, \n, \r or \\, so that every line printed is one row.
void appendCell(QString& line, const QString& value) {
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\t':
            line += QLatin1String("\\t");
            break;
        case u'\n':
            line += QLatin1String("\\n");
            break;
        case u'\r':
            line += QLatin1String("\\r");
            break;
        case u'\\':
            line += QLatin1String("\\\\");
            break;
        default:
            line += c;
        }
    }
}

void printRows(const Query& query, QTextStream& out) {
    const QStringList names = query.fieldNames();
    out << names.join(QLatin1Char('\t')) << '\n';
    const int fields = int(names.size());
    const int rows = query.count();
    QString line;
    for (int row = 0; row < rows; ++row) {
        line.clear();
        for (int field = 0; field < fields; ++field) {
            if (field > 0)
                line += QLatin1Char('\t');
            appendCell(line, query.displayText(row, field));
        }
        line += QLatin1Char('\n');
        // QTextStream buffers; nothing here flushes per line.
        out << line;
    }
}

} // namespace

int norvix::cli::runSql(const QStringList& args, Streams io) {
    SqlCommand command;
    QString problem;
    if (!parse(args, command, problem)) {
        io.err << "norvix-cli sql: " << problem << '\n';
        return usageError(io, usage);
    }
    const bool select = isSelect(command.lines);
    if (!select && (command.count || command.hasFilter)) {
        io.err << "norvix-cli sql: --filter and --count apply to a SELECT only\n";
        return usageError(io, usage);
    }

    Query query;
    for (const QString& line : std::as_const(command.lines))
        query.addLine(line);
    for (const auto& [name, value] : std::as_const(command.parameters))
        query.bindParameter(name, value);
    if (!select) {
        query.execute();
        return 0;
    }
    // Every field of every printed row is read: from memory, not record by record from the file.
    query.setHoldEveryField(!command.count);
    query.open();
    if (command.hasFilter) {
        query.setFilterText(command.filter);
        query.setFiltered(true);
    }
    if (command.count)
        io.out << query.count() << '\n';
    else
        printRows(query, io.out);
    return outputWritten(io, QStringLiteral("sql"));
}
