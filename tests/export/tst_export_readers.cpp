#include "ExportFixture.h"
#include "FakeDisplay.h"
#include "FileContent.h"
#include "LibreOffice.h"
#include "ReadBack.h"

#include "export/core/XlsxWriter.h"
#include "export/core/mxExport.h"
#include "platform/CodePage.h"
#include "register/core/ListingSource.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace norvix::exporting;

// Every format, read back cell for cell by the programs a clerk or an administrator opens it
// with, on the values that are hardest for them: a value that is only a quoted word, a quote
// inside a word, a line break and a TAB in a remark, digits with leading zeros, a text that
// reads as a number in exponent form, a literal spreadsheet escape, a birth before 1900 and
// every Romanian letter.
namespace {

QList<ExportFixture::Person> hardPersons() {
    return {
        {1, QStringLiteral("ŞTEFĂNESCU ŢUŢU"), QStringLiteral("ĂÂÎŞŢ"), QStringLiteral("ăâîşţ"),
         QStringLiteral("\"x\""), QStringLiteral("BRAŞOV"), QStringLiteral("1500301080011"),
         ExportFixture::Sex::Male, QDate(1950, 3, 1), ExportFixture::Deceased::No, QDate(),
         QStringLiteral("linia 1\r\nlinia 2\tcoloana")},
        {2, QStringLiteral("IO\"N POP"), QStringLiteral("007"), QStringLiteral("00123"),
         QStringLiteral("1E5"), QStringLiteral("_x000D_"), QStringLiteral("0070101080013"),
         ExportFixture::Sex::Female, QDate(1899, 12, 31), ExportFixture::Deceased::Yes,
         QDate(1950, 1, 2), QStringLiteral("IO\"N")},
    };
}

// Persons beyond the hard ones, for a list as long as a format holds.
ExportFixture::Person generatedPerson(int idom) {
    return {idom,
            QStringLiteral("POPESCU %1").arg(idom, 6, 10, QLatin1Char('0')),
            QStringLiteral("ION"),
            QStringLiteral("ANA"),
            QStringLiteral("Nr. %1").arg(idom),
            QStringLiteral("BRAN"),
            QStringLiteral("1850312080011"),
            ExportFixture::Sex::Male,
            QDate(1985, 3, 12),
            ExportFixture::Deceased::No,
            QDate(),
            QString()};
}

// The register's grid of the persons, in its order (by name), under the row-number column.
QList<QStringList> gridTexts(int generated) {
    QList<QStringList> rows{{"", "Numele si prenumele", "Tatal", "Mama", "Localitatea", "Adresa",
                             "C.N.P.", "Sex", "Data nasterii", "Decedat", "Data decesului",
                             "Observatii"}};
    QList<ExportFixture::Person> persons = hardPersons();
    for (int i = 0; i < generated; ++i)
        persons.append(generatedPerson(100 + i));
    std::sort(persons.begin(), persons.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    const auto date = [](QDate d) {
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    };
    for (const ExportFixture::Person& p : persons)
        rows.append({QString::number(rows.size()), p.name, p.father, p.mother, p.locality,
                     p.address, p.code, norvix::registering::storedCode(p.sex), date(p.born),
                     norvix::registering::storedCode(*p.deceased), date(p.died), p.remarks});
    return rows;
}

enum Reader {
    PythonCsv,         // Python's csv with its default dialect
    PythonTab,         // the same with delimiter='\t'
    LibreOfficeCalc,   // headless, converting to CSV
    LibreOfficeWriter, // headless, converting to text: a cell a paragraph
    Gnumeric,          // ssconvert to CSV, in a Romanian locale
    Chromium,          // the page's cells in the browser's document
    Pandoc,            // pandoc -f rtf
    AbiWord,           // abiword --to=txt: a cell a paragraph
    Xlrd,
    Openpyxl,
    PlainText, // a text editor: the file's lines in the platform's character set
};

// What a reader makes of a value by its own rules, which no file can change.
enum Reading : int {
    AsShown = 0,
    // A value that reads as a number comes back as that number ("007" as 7), and a date as
    // the reader writes dates (yyyy/mm/dd): the reader guesses the types of text cells.
    GuessesTypes = 1,
    // Date cells come back as the reader writes dates (yyyy/mm/dd).
    DatesAsIso = 2,
    // A TAB shows as a blank, as a page shows it.
    TabAsBlank = 4,
    // The bytes are taken as Latin-1 whatever they are, and an ESC is dropped: Gnumeric's SYLK
    // reader, which has no way to read a Romanian letter or a line break.
    Latin1Bytes = 8,
};

QString isoDate(const QString& text) {
    const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : text;
}

// A text as a reader that guesses types shows it.
QString guessed(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[0-9]+(E[0-9]+)?$"));
    if (number.match(text).hasMatch())
        return QString::number(text.toDouble(), 'f', 0);
    return isoDate(text);
}

// The texts of the grid as the reader gives them back.
QList<QStringList> asRead(QList<QStringList> rows, int reading, const QString& format) {
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            QString& text = rows[r][c];
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (reading & GuessesTypes)
                text = guessed(text);
            // The date cells of a workbook: births from 1 March 1900 and deaths.
            if ((reading & DatesAsIso) && r > 0 && (c == 8 || c == 10) &&
                QDate::fromString(text, QStringLiteral("dd.MM.yyyy")) >= QDate(1900, 3, 1))
                text = isoDate(text);
            if (reading & TabAsBlank)
                text.replace(u'\t', u' ');
            if (reading & Latin1Bytes)
                text = QString::fromLatin1(text.toUtf8()).replace(u'\n', QStringLiteral(" :"));
            if (format == QLatin1String("txt"))
                text.replace(u'\n', u' ');
        }
    }
    return rows;
}

struct Read {
    QList<QStringList> rows; // a reader of cells
    QStringList lines;       // a reader of paragraphs or of lines
    QString footer;
    QString error; // empty when the reader read the file
};

Read fromJson(const QJsonObject& object, const QString& what) {
    Read read;
    if (object.isEmpty())
        read.error = what + QStringLiteral(" did not read the file");
    read.rows = rowsOf(object);
    read.footer = object.value(QStringLiteral("footer")).toString();
    return read;
}

Read fromLines(const QByteArray& utf8) {
    Read read;
    read.lines = QString::fromUtf8(utf8).remove(QChar(0xFEFF)).split(u'\n');
    for (QString& line : read.lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return read;
}

// What a program printed when it failed.
QString failure(QProcess& process, const QString& program) {
    return QStringLiteral("%1 failed (%2): %3")
        .arg(program, process.errorString(),
             QString::fromLocal8Bit(process.readAllStandardError()));
}

} // namespace

class TestExportReaders : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    FakeDisplay screen;     // 96 dots per inch, as norvix-cli measures a document
    QString romanianLocale; // LOCPATH of a ro_RO.UTF-8 locale, made once

    // The register's export of the fixture in `format` (a FORMAT word of norvix-cli export).
    QString exportFile(const ExportFixture& fixture, const QString& format) {
        const auto listing = fixture.listing();
        ListingSource source(*listing);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.setSource(&source);
        TmxExportType type = xtCSV;
        for (int t = 0; t < exportTypeCount; ++t)
            if (format == QLatin1String(formatInfo(TmxExportType(t)).cliName))
                type = TmxExportType(t);
        exporter.SetExportType(type);
        if (format == QLatin1String("xlsx")) {
            exporter.Writer = makeRegisterWorkbook;
            exporter.OnGetExtension = [](QString& extension) {
                extension = QStringLiteral("xlsx");
            };
        }
        exporter.ExportStyle = xsFile;
        exporter.FileName = fixture.file(QStringLiteral("registru"));
        exporter.Clock = [] {
            return QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7));
        };
        return exporter.RunExport();
    }

    Read run(const QString& program, const QStringList& arguments, const QString& output,
             const QStringList& environment = {}) {
        QProcess process;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString& variable : environment)
            variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        process.setProcessEnvironment(variables);
        process.start(program, arguments);
        Read read;
        if (!process.waitForFinished(180000) || process.exitCode() != 0) {
            read.error = failure(process, program);
            return read;
        }
        return fromLines(readFile(output));
    }

    Read readWith(Reader reader, const QString& file, const QString& format,
                  const QString& filter) {
        const QString out = work.filePath(QStringLiteral("read.") + QString::number(reader));
        QFile::remove(out);
        switch (reader) {
        case PythonCsv:
            return fromJson(readBack(QStringLiteral("csv"), file, {textFileCodec()}), "csv");
        case PythonTab:
            return fromJson(readBack(QStringLiteral("tab"), file, {textFileCodec()}), "csv");
        case Xlrd:
            return fromJson(readBack(QStringLiteral("xlrd"), file), "xlrd");
        case Openpyxl:
            return fromJson(readBack(QStringLiteral("openpyxl"), file), "openpyxl");
        case Pandoc:
            return fromJson(readBack(QStringLiteral("pandoc"), file), "pandoc");
        case LibreOfficeCalc: {
            const auto converted =
                norvix::testing::convertWithLibreOffice(file, norvix::testing::csvFilter(), filter);
            if (!converted.ok())
                return {{}, {}, {}, converted.error};
            writeFile(out, converted.bytes);
            return fromJson(readBack(QStringLiteral("csv"), out), "LibreOffice's CSV");
        }
        case LibreOfficeWriter: {
            const auto converted = norvix::testing::convertWithLibreOffice(
                file, QStringLiteral("txt:Text (encoded):UTF8"), filter);
            if (!converted.ok())
                return {{}, {}, {}, converted.error};
            return fromLines(converted.bytes);
        }
        case Gnumeric: {
            QStringList arguments;
            if (format == QLatin1String("csv") || format == QLatin1String("tab"))
                arguments << QStringLiteral("-E") << QStringLiteral("UTF-8") << QStringLiteral("-I")
                          << QStringLiteral("Gnumeric_stf:stf_csvtab");
            arguments << file << QStringLiteral("-T") << QStringLiteral("Gnumeric_stf:stf_csv")
                      << out;
            const Read read =
                run(QStringLiteral("ssconvert"), arguments, out,
                    {QStringLiteral("LOCPATH=") + romanianLocale, "LC_ALL=ro_RO.UTF-8"});
            if (!read.error.isEmpty())
                return read;
            return fromJson(readBack(QStringLiteral("csv"), out), "Gnumeric's CSV");
        }
        case Chromium: {
            QStringList arguments = {
                "--headless", "--disable-gpu", "--no-first-run", "--disable-component-update",
                "--user-data-dir=" + work.filePath(QStringLiteral("chromium"))};
            if (geteuid() == 0) // Chromium refuses to start its sandbox as root
                arguments << "--no-sandbox";
            QProcess chromium;
            chromium.start(QStringLiteral("chromium"), arguments << "--dump-dom"
                                                                 << "file://" + file);
            if (!chromium.waitForFinished(120000) || chromium.exitCode() != 0)
                return {{}, {}, {}, failure(chromium, QStringLiteral("chromium"))};
            writeFile(out, chromium.readAllStandardOutput());
            return fromJson(readBack(QStringLiteral("html"), out, {QStringLiteral("utf-8")}),
                            "the browser's document");
        }
        case AbiWord:
            return run(QStringLiteral("abiword"), {QStringLiteral("--to=txt"), "-o", out, file},
                       out);
        case PlainText: {
            Read read =
                fromLines(norvix::platform::codepage::textFileEncoding() ==
                                  norvix::platform::codepage::TextFileEncoding::Utf8
                              ? readFile(file)
                              : norvix::platform::codepage::decode(readFile(file)).toUtf8());
            return read;
        }
        }
        return {};
    }

private slots:
    void initTestCase() {
        QVERIFY(work.isValid());
        // Gnumeric reads dates in the locale's order: a clerk's Romanian desktop.
        romanianLocale = work.filePath(QStringLiteral("locale"));
        QVERIFY(QDir().mkpath(romanianLocale));
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {"--no-archive", "-i", "ro_RO", "-f", "UTF-8",
                         romanianLocale + QStringLiteral("/ro_RO.UTF-8")});
        QVERIFY(localedef.waitForFinished(120000));
        QVERIFY2(QFileInfo::exists(romanianLocale + QStringLiteral("/ro_RO.UTF-8")),
                 localedef.readAllStandardError().constData());
    }

    void readsEveryValue_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("reader");
        QTest::addColumn<int>("reading");
        // LibreOffice's import filter with its options; empty: its own choice.
        QTest::addColumn<QString>("filter");
        // Persons added to the hard ones, for a list as long as a format holds.
        QTest::addColumn<int>("generated");

        const int encoding = norvix::testing::textFileEncoding();
        // Told the character set, and that the twelve columns are text.
        QString textColumns;
        for (int column = 1; column <= 12; ++column)
            textColumns += QStringLiteral("%1%2/2").arg(column == 1 ? "" : "/").arg(column);
        const QString csv = QStringLiteral("Text - txt - csv (StarCalc):44,34,%1,1,%2")
                                .arg(encoding)
                                .arg(textColumns);
        const QString tab = QStringLiteral("Text - txt - csv (StarCalc):9,34,%1,1,%2")
                                .arg(encoding)
                                .arg(textColumns);

        const auto row = [](const char* name, const char* format, Reader reader, int reading,
                            const QString& filter = {}, int generated = 0) {
            QTest::newRow(name) << QString::fromLatin1(format) << int(reader) << reading << filter
                                << generated;
        };
        row("csv python", "csv", PythonCsv, AsShown);
        row("csv libreoffice", "csv", LibreOfficeCalc, AsShown, csv);
        row("csv gnumeric", "csv", Gnumeric, GuessesTypes);
        row("tab python", "tab", PythonTab, AsShown);
        row("tab libreoffice", "tab", LibreOfficeCalc, AsShown, tab);
        row("tab gnumeric", "tab", Gnumeric, GuessesTypes);
        row("txt text editor", "txt", PlainText, AsShown);
        row("dif libreoffice", "dif", LibreOfficeCalc, AsShown,
            QStringLiteral("DIF:%1").arg(encoding));
        row("slk libreoffice", "slk", LibreOfficeCalc, AsShown, QStringLiteral("SYLK"));
        row("slk gnumeric", "slk", Gnumeric, Latin1Bytes);
        row("html chromium", "html", Chromium, AsShown);
        row("html gnumeric", "html", Gnumeric, GuessesTypes);
        row("html libreoffice", "html", LibreOfficeWriter, TabAsBlank);
        row("rtf libreoffice", "rtf", LibreOfficeWriter, AsShown);
        row("rtf abiword", "rtf", AbiWord, AsShown);
        row("rtf pandoc", "rtf", Pandoc, TabAsBlank);
        row("doc libreoffice", "doc", LibreOfficeWriter, AsShown);
        row("doc abiword", "doc", AbiWord, AsShown);
        row("doc pandoc", "doc", Pandoc, TabAsBlank);
        row("xlsx libreoffice", "xlsx", LibreOfficeCalc, AsShown);
        row("xlsx openpyxl", "xlsx", Openpyxl, AsShown);
        row("xlsx gnumeric", "xlsx", Gnumeric, DatesAsIso);
    }

    void readsEveryValue() {
        QFETCH(QString, format);
        QFETCH(int, reader);
        QFETCH(int, reading);
        QFETCH(QString, filter);
        QFETCH(int, generated);
        const ExportFixture fixture(hardPersons());
        // Written as records at once: a long list through one statement per person is slow.
        QList<norvix::testing::RawPerson> more;
        for (int i = 0; i < generated; ++i)
            more.append(norvix::testing::RawPerson(generatedPerson(100 + i)));
        fixture.addRaw(more);
        const QString file = exportFile(fixture, format);
        QVERIFY(!file.isEmpty());

        const Read read = readWith(Reader(reader), file, format, filter);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        const QList<QStringList> expected = asRead(gridTexts(generated), reading, format);

        if (reader == PlainText) {
            // One line per person under the header and its dashes, every value in its order,
            // every line as long as the header.
            QCOMPARE(read.lines.size(), 1 + 1 + expected.size() - 1 + 1 + 1 + 1);
            const qsizetype width = read.lines[0].size();
            QCOMPARE(read.lines[1], QString(width, u'-'));
            for (int r = 0; r < expected.size(); ++r) {
                const QString& line = read.lines[r == 0 ? 0 : r + 1];
                QCOMPARE(line.size(), width);
                qsizetype at = 0;
                for (const QString& text : expected[r]) {
                    const qsizetype found = line.indexOf(text, at);
                    QVERIFY2(found >= 0, qPrintable(QStringLiteral("%1 in: %2").arg(text, line)));
                    at = found + text.size();
                }
            }
            QCOMPARE(read.lines[expected.size() + 1], read.lines[1]);
            return;
        }

        if (!read.lines.isEmpty()) {
            // A cell a paragraph; a line break inside a cell makes two.
            QStringList cells;
            for (const QStringList& row : expected)
                cells += row.join(u'\n').split(u'\n');
            QStringList lines = read.lines;
            for (QString& line : lines)
                line = line.replace(QChar(0x00A0), u' ').trimmed();
            for (QString& cell : cells)
                cell = cell.trimmed();
            const qsizetype first = lines.indexOf(expected[0][1]);
            QVERIFY2(first >= 1, qPrintable(lines.join(u'|').left(500)));
            QCOMPARE(lines.mid(first - 1, cells.size()), cells);
            return;
        }

        QList<QStringList> rows = read.rows;
        qsizetype header = 0;
        while (header < rows.size() && rows[header].value(1) != expected[0][1])
            ++header;
        QVERIFY2(header < rows.size(), qPrintable(QString::number(rows.size())));
        rows = rows.mid(header, expected.size());
        for (QStringList& row : rows) {
            row = row.mid(0, expected[0].size());
            for (QString& text : row) {
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                if (text == QStringLiteral("\u00A0")) // an empty HTML cell's &nbsp;
                    text.clear();
            }
        }
        QCOMPARE(rows, expected);
        if (reader == Openpyxl) // the page number, in the footer's centre
            QCOMPARE(read.footer, QStringLiteral("&P"));
    }
};

QTEST_GUILESS_MAIN(TestExportReaders)
#include "tst_export_readers.moc"
