/*
 * Reads a spreadsheet back through independent programs, so that an export is judged by what
 * others see in it. LibreOffice and Gnumeric turn the sheet into a CSV file in a temporary folder,
 * which Python then parses; xlrd reads the sheet itself and prints JSON. Failures travel as texts:
 * an empty error means the reading succeeded.
 */
#include "SheetReaders.h"

#include "LibreOffice.h"
#include "ReadBack.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The Debian interpreter, which holds python3-xlrd whatever python3 comes first on the path.
const QString debianPython = QStringLiteral("/usr/bin/python3");

// Gives an empty text on success and otherwise the reason. `output` may be null; it is filled
// before the exit code is checked, so it can hold partial output after a failure.
QString run(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return program + QStringLiteral(" did not start (tools/setup.sh installs it): ") +
               process.errorString();
    // Five minutes at most. After kill the process is waited for again, so that it has ended
    // before the QProcess is destroyed.
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    if (output != nullptr)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") +
               QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

// The rows of a CSV file in UTF-8, as Python's csv module reads them.
SheetRead csvRows(const QString& csvPath) {
    SheetRead read;
    const QJsonObject parsed = readBack(QStringLiteral("csv-utf8"), csvPath);
    if (parsed.isEmpty())
        read.error = QStringLiteral("Python's csv could not read ") + csvPath;
    read.rows = rowsOf(parsed);
    return read;
}

} // namespace

QList<QStringList> textRows(const QJsonObject& read, const char* key) {
    QList<QStringList> rows;
    for (const QJsonValue& row : read.value(QLatin1String(key)).toArray()) {
        QStringList cells;
        // Numbers go through toInt, which suits whole codes such as the cell kinds; a fraction
        // would come out as "0".
        for (const QJsonValue& cell : row.toArray())
            cells << (cell.isString() ? cell.toString() : QString::number(cell.toInt()));
        rows << cells;
    }
    return rows;
}

QJsonObject readSheetWithXlrd(const QString& path, bool looks, QString* error) {
    QStringList arguments{QStringLiteral(NORVIX_SOURCE_DIR "/tests/export/xlsread.py")};
    if (looks)
        arguments << QStringLiteral("--looks");
    arguments << path;
    QByteArray output;
    QString failure = run(debianPython, arguments, &output);
    QJsonParseError parse{};
    const QJsonObject read = QJsonDocument::fromJson(output, &parse).object();
    // The program's own failure comes first, since broken JSON is then just its consequence.
    if (failure.isEmpty() && parse.error != QJsonParseError::NoError)
        failure = QStringLiteral("xlrd's output is no JSON: ") + parse.errorString();
    // Written on success too, which clears an error left from an earlier call.
    if (error != nullptr)
        *error = failure;
    return failure.isEmpty() ? read : QJsonObject();
}

SheetRead readSheet(SheetReader reader, const QString& path) {
    SheetRead read;
    switch (reader) {
    case SheetReader::LibreOffice: {
        const norvix::testing::Converted csv =
            norvix::testing::convertWithLibreOffice(path, norvix::testing::csvFilter());
        if (!csv.ok()) {
            read.error = csv.error;
            return read;
        }
        QTemporaryDir work;
        const QString csvPath = work.filePath(QStringLiteral("sheet.csv"));
        QFile file(csvPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(csv.bytes) != csv.bytes.size()) {
            read.error = file.errorString();
            return read;
        }
        // Closing flushes the buffered bytes; Python opens the file by its path next. The
        // temporary folder lasts until csvRows has returned.
        file.close();
        return csvRows(csvPath);
    }
    case SheetReader::Gnumeric: {
        QTemporaryDir work;
        const QString csvPath = work.filePath(QStringLiteral("sheet.csv"));
        read.error =
            run(QStringLiteral("ssconvert"),
                {QStringLiteral("--export-type=Gnumeric_stf:stf_csv"), path, csvPath}, nullptr);
        return read.ok() ? csvRows(csvPath) : read;
    }
    case SheetReader::Xlrd: {
        const QJsonObject parsed = readSheetWithXlrd(path, false, &read.error);
        read.rows = textRows(parsed);
        return read;
    }
    }
    return read;
}
