#include "Commands.h"

#include "platform/DateFormat.h"
#include "platform/Parallel.h"
#include "register/core/NextIdentifier.h"
#include "store/DbfFile.h"
#include "store/FieldCodec.h"
#include "store/Query.h"
#include "store/SelectScan.h"
#include "store/StoreError.h"

#include <QDeadlineTimer>
#include <QFileDevice>
#include <QList>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using norvix::store::FieldDescriptor;
using norvix::store::ParameterValue;
using norvix::store::Query;

namespace {

const QString usage =
    QStringLiteral("sql [--filter TEXT] [--count] [--wait SECONDS] [--param NAME=TEXT]... "
                   "[--number NAME=NUMBER]... [--date NAME=DATE]... [--null NAME]... LINE...");

struct SqlCommand {
    QString filter;
    bool hasFilter = false;
    bool count = false;
    int waitSeconds = 10; // for a table that another program holds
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
                                           QStringLiteral("--null"),   QStringLiteral("--wait")};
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
        if (arg == QLatin1String("--wait")) {
            bool ok = false;
            command.waitSeconds = value.toInt(&ok);
            if (!ok || command.waitSeconds < 0) {
                problem = QStringLiteral("--wait: \"%1\" is not a number of seconds").arg(value);
                return false;
            }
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
            const QDate date = norvix::platform::dates::fromText(text);
            if (!date.isValid()) {
                problem = QStringLiteral("--date %1: \"%2\" is not a date in the format %3")
                              .arg(name, text, norvix::platform::dates::format());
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

norvix::store::statement::Parameters parametersOf(const SqlCommand& command) {
    norvix::store::statement::Parameters parameters;
    for (const auto& [name, value] : std::as_const(command.parameters))
        parameters.insert(name.toUpper(), value);
    return parameters;
}

void prepare(Query& query, const SqlCommand& command) {
    for (const QString& line : std::as_const(command.lines))
        query.addLine(line);
    for (const auto& [name, value] : std::as_const(command.parameters))
        query.bindParameter(name, value);
}

void printHeader(const QStringList& names, QTextStream& out) {
    out << names.join(QLatin1Char('\t')) << '\n';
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
    printHeader(names, out);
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

// The UTF-8 twin of appendCell, over the cell that starts at `start` of `text`: no byte of a
// character beyond ASCII is below 0x80, so the bytes are looked at one by one.
void escapeCell(std::string& text, size_t start) {
    const auto special = [](char c) {
        return c == '\t' || c == '\n' || c == '\r' || c == '\\';
    };
    const auto first = std::find_if(text.begin() + qsizetype(start), text.end(), special);
    if (first == text.end())
        return;
    std::string cell(first, text.end());
    text.erase(first, text.end());
    for (const char c : cell) {
        if (!special(c)) {
            text.push_back(c);
            continue;
        }
        text.push_back('\\');
        text.push_back(c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\');
    }
}

// The rows of a scan as UTF-8, formatted on several threads a stretch of rows each and written
// in order in large pieces straight to the stream's device; false when they could not all be
// written.
bool printRows(const norvix::store::scan::Rows& rows, QTextStream& out) {
    QStringList names;
    for (const FieldDescriptor& field : rows.fields)
        names << field.name;
    printHeader(names, out);
    out.flush();
    QIODevice* device = out.device();
    bool written = out.status() == QTextStream::Ok;

    auto format = [&](size_t begin, size_t end, std::string& text) {
        text.clear();
        for (size_t i = begin; i < end; ++i) {
            const char* record = rows.records.get() + qsizetype(rows.order[i]) * rows.recordLength;
            for (qsizetype field = 0; field < rows.fields.size(); ++field) {
                if (field > 0)
                    text.push_back('\t');
                const size_t start = text.size();
                norvix::store::fieldcodec::appendDisplayUtf8(rows.fields[field], record, text);
                escapeCell(text, start);
            }
            text.push_back('\n');
        }
    };
    constexpr size_t stretch = 8192; // rows a thread formats at a time
    const size_t threads = std::min<size_t>(8, norvix::parallel::usableCores());
    std::vector<std::string> pieces(threads);
    const size_t total = rows.order.size();
    for (size_t first = 0; first < total && written; first += stretch * threads) {
        norvix::parallel::forEachPart(threads, [&](size_t t) {
            const size_t begin = std::min(total, first + t * stretch);
            format(begin, std::min(total, begin + stretch), pieces[t]);
        });
        for (const std::string& piece : pieces) {
            if (!device)
                out << QString::fromStdString(piece);
            else if (written)
                written = device->write(piece.data(), qint64(piece.size())) == qint64(piece.size());
        }
    }
    if (auto* file = qobject_cast<QFileDevice*>(device))
        written = file->flush() && written;
    return written;
}

// Runs `step` again while another program holds the table, until `seconds` have passed; then
// the engine's message goes out as it is. Says once on standard error that it waits.
template <typename Step> int whileHeld(int seconds, norvix::cli::Streams io, const Step& step) {
    const QDeadlineTimer deadline(std::chrono::seconds{seconds});
    bool told = false;
    for (;;) {
        try {
            return step();
        } catch (const norvix::store::TableHeldError& held) {
            if (deadline.hasExpired())
                throw;
            if (!told) {
                io.err << "norvix-cli sql: " << held.message() << " Astept cel mult " << seconds
                       << " secunde." << Qt::endl;
                told = true;
            }
            QThread::msleep(20);
        }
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
    // A lock held for a moment (another program's statement, or its read) is waited for
    // quietly; a longer hold (a pack, a long statement) is told once while it is waited for.
    norvix::store::DbfFile::setLockWait(
        std::min(std::chrono::milliseconds(std::chrono::seconds(command.waitSeconds)),
                 std::chrono::milliseconds(250)));
    return whileHeld(command.waitSeconds, io, [&] {
        if (!select) {
            // An INSERT that names no IDOM is given the next identifier, as in the register.
            if (const auto given = norvix::registering::executeGivingIdentifier(
                    command.lines, parametersOf(command)))
                io.out << *given << Qt::endl;
            return 0;
        }

        // A SELECT * is read once: filtered as the table is read, sorted only for printing. The
        // few rows of a DISTINCT go through the register's query.
        const norvix::store::sql::Statement statement =
            norvix::store::statement::parseSelect(command.lines, true);
        if (!statement.distinct) {
            const norvix::store::statement::Parameters parameters = parametersOf(command);
            std::optional<QString> filter;
            if (command.hasFilter)
                filter = command.filter;
            if (command.count)
                io.out << norvix::store::scan::count(statement, parameters, filter) << '\n';
            else if (!printRows(norvix::store::scan::rows(statement, parameters, filter), io.out))
                return failure(io,
                               QStringLiteral("norvix-cli sql: the output could not be written"));
            return outputWritten(io, QStringLiteral("sql"));
        }
        Query query;
        prepare(query, command);
        // Every field of every printed row is read: from memory, not record by record from the
        // file.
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
    });
}
