/*
 * Runs the built norvix-cli on a made-up register and has LibreOffice open the workbook it writes,
 * so that a second program judges the result. The texts and dates are checked through
 * LibreOffice's CSV, the look through its HTML, and the package parts by unzipping the file
 * itself. The failure cases take another path: they drive the exporter in this process with a
 * generated source, since they need a list too long to store and an error raised at a chosen row.
 * Each test builds its own folder, so the tests share no state.
 */
#include "CliRunner.h"
#include "ExportFixture.h"
#include "LibreOffice.h"
#include "MemorySource.h"

#include "export/core/ExportTypes.h"
#include "export/core/XlsxWriter.h"
#include "export/core/ZipContainer.h"
#include "export/core/mxExport.h"
#include "register/core/ListingSource.h"
#include "register/core/RegisterColumns.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace norvix::exporting;
namespace zip = norvix::exporting::zip;
using norvix::testing::convertWithLibreOffice;
using norvix::testing::Deceased;
using norvix::testing::Sex;

namespace {

// LibreOffice's CSV in UTF-8, every text cell in quotes and each cell as shown: a number or a
// date is written bare, so that the reading tells a text cell from a number.
const QString textCellsQuoted =
    QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true");

// Splits a CSV reading into rows and drops the one empty piece left after the last line break, so
// "a\r\nb\r\n" gives two rows. A row that is really empty in the middle stays. Splitting knows
// nothing of quotes: a cell holding a line break would count as two rows, so the data of these
// tests must have none.
QStringList lines(const QByteArray& bytes) {
    QStringList result = QString::fromUtf8(bytes).split(QStringLiteral("\n"));
    for (QString& line : result)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

// Twelve cells: the empty first one stands over the row numbers, the other eleven over the
// register's columns. The failing comparison shows both texts when a caption or its place changes.
const QString captions = QStringLiteral(
    ",\"Numele si prenumele\",\"Tatal\",\"Mama\",\"Localitatea\",\"Adresa\",\"C.N.P.\",\"Sex\","
    "\"Data nasterii\",\"Decedat\",\"Data decesului\",\"Observatii\"");

// Exports the register of `folder` through the built norvix-cli; gives the workbook's path.
QString exportWorkbook(const QString& folder, const QString& output, const QStringList& more = {}) {
    // The extra arguments go last, after the output path; the filter test passes its --filter pair
    // this way.
    const CliResult run = runCli(QStringList{u"export"_qs, u"xlsx"_qs, folder, output} + more);
    // A failed run is logged with its description and gives an empty path. The check is left to
    // the caller, because the QtTest check macros end a function by a bare return, which does not
    // fit one that returns a string.
    if (run.exitCode != 0) {
        qWarning("%s", qPrintable(describe(run)));
        return {};
    }
    // The program prints the path it really wrote, which may differ from the one asked for; the
    // line break after it is trimmed off.
    return run.outText().trimmed();
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name.
class TestExportXlsx : public QObject {
    Q_OBJECT

private slots:
    // The fixture's list as LibreOffice reads it: the same columns, captions and order as the
    // other formats, texts as text (the code "007" keeps its zeros), dates as dates.
    void readBackCellForCell() {
        ExportFixture fixture;
        // A fourth person who is deleted again before the export. Were deleted records exported,
        // this name would add a row and the count below would be 7, not 6.
        fixture.add({4,
                     u"DE STERS"_qs,
                     {},
                     {},
                     {},
                     u"BRAN"_qs,
                     {},
                     Sex::Male,
                     QDate(1990, 1, 1),
                     Deceased::No,
                     {},
                     {}});
        // The deletion goes through the register's own statement, by the id 4 given above, so the
        // record is removed the way the register removes it.
        norvix::store::Query deletion;
        norvix::registering::prepareDelete(deletion, fixture.path(), 4);
        deletion.execute();

        // The name is asked for with the extension xls and must come back with xlsx in its place,
        // not added after it.
        const QString written = exportWorkbook(fixture.folder(), fixture.file(u"lista.xls"_qs));
        QCOMPARE(written, fixture.file(u"lista.xlsx"_qs));
        const auto csv = convertWithLibreOffice(written, textCellsQuoted);
        QVERIFY2(csv.ok(), qPrintable(csv.error));
        const QStringList read = lines(csv.bytes);
        // One row of captions, three persons, an empty row and the export date make 6.
        QCOMPARE(read.size(), 6);
        QCOMPARE(read[0], captions);
        QCOMPARE(read[1],
                 u"1,\"ANDREI ŢIPLEA\",,,\"ÎNTORSURA\",\"Nr. 12, ap. 4\",\"2750101080021\","
                 u"\"F\",01.01.1975,\"DA\",04.03.2020,"_qs);
        QCOMPARE(read[2],
                 u"2,\"POP ANA\",\"ION\",\"ANA\",\"BRAN\",,\"007\",\"F\",31.12.2001,\"NU\",,"
                 u"\"<b>&amp;</b>\""_qs);
        QCOMPARE(read[3],
                 u"3,\"ŞTEFĂNESCU ION\",\"VASILE\",\"MARIA\",\"BRAN\",\"Str. Morii 3\","
                 u"\"1830517080012\",\"B\",17.05.1983,\"NU\",,\"vecin, \"\"Nea Ion\"\"\""_qs);
        // Eleven commas are twelve empty cells: the spacer row has the full width of the table.
        QCOMPARE(read[4], u",,,,,,,,,,,"_qs);
        // The time of the export is not known beforehand, so only its form is matched. The text
        // stands in the first cell and the eleven commas after it are the other, empty cells of
        // the row.
        QVERIFY2(QRegularExpression(
                     u"^\"Creat la \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\",{11}$"_qs)
                     .match(read[5])
                     .hasMatch(),
                 qPrintable(read[5]));
    }

    // The look: bold captions with borders, bordered cells, and the columns as wide, one
    // against another, as the register's grid draws them.
    void captionsBordersAndWidths() {
        ExportFixture fixture;
        // The filter leaves one person, which makes the rows of the page few enough to be looked
        // at one by one.
        const QString written = exportWorkbook(fixture.folder(), fixture.file(u"lista"_qs),
                                               {u"--filter"_qs, u"(NUMEP='POP*')"_qs});
        QVERIFY(!written.isEmpty());
        const auto html = convertWithLibreOffice(written, u"html"_qs);
        QVERIFY2(html.ok(), qPrintable(html.error));
        const QString page = QString::fromUtf8(html.bytes);

        // The piece before the first row tag is dropped; each piece left then begins inside one
        // row, so counting in it counts the cells of that row.
        const QStringList rows = page.split(u"<tr"_qs).mid(1);
        QCOMPARE(rows.size(), 4); // captions, POP ANA, an empty row, the export date
        // All four sides in one text: a cell with a side missing is not counted.
        const QString bordered =
            u"border-top: 1px solid #000000; border-bottom: 1px solid #000000; "
            u"border-left: 1px solid #000000; border-right: 1px solid #000000"_qs;
        // The row-number column's empty caption is a caption cell too.
        QCOMPARE(rows[0].count(bordered), 12);
        QCOMPARE(rows[0].count(u"<b>"_qs), 12);
        QCOMPARE(rows[1].count(bordered), 12);
        QCOMPARE(rows[1].count(u"<b>"_qs), 0);
        QVERIFY(rows[1].contains(u"POP ANA"_qs));

        QList<double> widths;
        static const QRegularExpression colgroup(u"<colgroup width=\"(\\d+)\""_qs);
        for (auto it = colgroup.globalMatch(page); it.hasNext();)
            widths.append(it.next().captured(1).toDouble());
        // Makes sure that the indices used below, up to widths[10], exist; on failure the start of
        // the page is shown.
        QVERIFY2(widths.size() >= 12, qPrintable(page.left(2000)));
        const auto columns = norvix::registering::registerColumns();
        // The widths are compared as ratios to the first register column, so the grid and the page
        // need no common unit. The page has the row-number column in front, hence i + 1 there
        // against i in the register. With an expected ratio of 0.5 the margin is 0.05 * 0.5 + 0.02
        // = 0.045; the fixed part leaves room for whole-number widths in narrow columns.
        for (int i = 1; i < 10; ++i) { // "Observatii" takes the grid's default width
            const double expected = double(columns[i].gridWidth) / columns[0].gridWidth;
            const double actual = widths[i + 1] / widths[1];
            QVERIFY2(qAbs(actual - expected) < 0.05 * expected + 0.02,
                     qPrintable(QStringLiteral("%1: %2 against %3")
                                    .arg(QLatin1String(columns[i].field))
                                    .arg(actual)
                                    .arg(expected)));
        }
    }

    // More persons than the old spreadsheet format holds, every one of them in its row.
    void registerOfSeventyThousand() {
        constexpr int persons = 70000;
        norvix::testing::PersonTable table;
        QList<norvix::testing::RawPerson> records(persons);
        // Name, code and birth date all follow from i, so any row can be computed again for the
        // check. The padding to five digits makes the order by name the same as the order by
        // number, and the code's leading zeros would be lost if it were written as a number.
        for (int i = 0; i < persons; ++i) {
            norvix::testing::RawPerson& person = records[i];
            person.id = i;
            person.name = QStringLiteral("PERSOANA %1").arg(i, 5, 10, QLatin1Char('0'));
            person.locality = u"ŞIRNEA"_qs;
            person.code = QStringLiteral("0%1").arg(i, 12, 10, QLatin1Char('0'));
            person.sex = i % 2 ? Sex::Female : Sex::Male;
            person.born = QDate(1950, 1, 1).addDays(i);
        }
        table.addRaw(records);

        const QString written = exportWorkbook(table.folder(), table.file(u"oras"_qs));
        QVERIFY(!written.isEmpty());
        const auto csv = convertWithLibreOffice(written, textCellsQuoted);
        QVERIFY2(csv.ok(), qPrintable(csv.error));
        const QStringList read = lines(csv.bytes);
        // The persons plus the captions, the empty row and the export date.
        QCOMPARE(read.size(), persons + 3);
        QCOMPARE(read[0], captions);
        // Person i stands in sheet row i + 2, below the captions. So 65534 is in row 65536, the
        // last one of the old format, and 65535 is the first beyond it; the other values are the
        // two ends of the list.
        for (int i : {0, 1, 65534, 65535, persons - 1}) {
            const QString expected =
                QStringLiteral("%1,\"PERSOANA %2\",,,\"ŞIRNEA\",,\"0%3\",\"%4\",%5,\"NU\",,")
                    .arg(i + 1)
                    .arg(i, 5, 10, QLatin1Char('0'))
                    .arg(i, 12, 10, QLatin1Char('0'))
                    .arg(i % 2 ? u"F"_qs : u"B"_qs,
                         QDate(1950, 1, 1).addDays(i).toString(u"dd.MM.yyyy"_qs));
            QCOMPARE(read[i + 1], expected);
        }
    }

    // What a spreadsheet cannot hold as it stands: a birth date before 1 March 1900 stays the
    // date the register shows, as text, leading blanks and markup characters stay; and the
    // sheet's used range is the one its cells take.
    void unusualValuesReadBack() {
        ExportFixture fixture({{9,
                                u"POP & <FIU>"_qs,
                                {},
                                {},
                                {},
                                u"BRAN"_qs,
                                u"007"_qs,
                                Sex::Female,
                                QDate(1890, 5, 1),
                                Deceased::Yes,
                                QDate(1960, 4, 3),
                                u"  <x> & y"_qs}});
        const QString written = exportWorkbook(fixture.folder(), fixture.file(u"vechi"_qs));
        QVERIFY(!written.isEmpty());
        const auto csv = convertWithLibreOffice(written, textCellsQuoted);
        QVERIFY2(csv.ok(), qPrintable(csv.error));
        const QStringList read = lines(csv.bytes);
        QCOMPARE(read.size(), 4);
        // The birth date is in quotes, thus text, while the date of death in 1960 is bare, thus a
        // real date: the choice is made for each cell, not for the column.
        QCOMPARE(read[1], u"1,\"POP & <FIU>\",,,\"BRAN\",,\"007\",\"F\",\"01.05.1890\",\"DA\","
                          u"03.04.1960,\"  <x> & y\""_qs);

        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::vector<zip::Entry> entries = zip::readEntries(file.readAll());
        QStringList names;
        QByteArray sheet;
        // Collects the part names in the order of the package and unpacks only the sheet. If the
        // sheet were missing, its bytes would stay empty and the checks below would fail.
        for (const zip::Entry& entry : entries) {
            names.append(QString::fromLatin1(entry.name));
            if (entry.name == "xl/worksheets/sheet1.xml")
                sheet = zip::entryData(entry);
        }
        QCOMPARE(names,
                 (QStringList{u"[Content_Types].xml"_qs, u"_rels/.rels"_qs,
                              u"xl/_rels/workbook.xml.rels"_qs, u"xl/worksheets/sheet1.xml"_qs,
                              u"xl/workbook.xml"_qs, u"xl/theme/theme1.xml"_qs, u"xl/styles.xml"_qs,
                              u"docProps/core.xml"_qs, u"docProps/app.xml"_qs}));
        // The header row, the person, an empty row and the export date.
        QVERIFY2(sheet.contains("<dimension ref=\"A1:L4\"/>"), sheet.left(300).constData());
        QVERIFY(sheet.contains("state=\"frozen\""));
        // In the page footer &C selects the centre and &P prints the page number; the ampersands
        // are escaped as XML asks.
        QVERIFY(sheet.endsWith("</sheetData><pageMargins left=\"0.3\" right=\"0.3\" top=\"0.3\" "
                               "bottom=\"0.3\" header=\"0.3\" footer=\"0.3\"/><headerFooter>"
                               "<oddFooter>&amp;C&amp;P</oddFooter></headerFooter></worksheet>"));
    }

    // A list longer than a sheet is refused before anything is written; a failure half-way,
    // with rows already deflated, is reported. Either way an earlier file of that name stays
    // as it was, and nothing else is left in its folder.
    void failureKeepsEarlierFile_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QString>("message");
        // With the captions, the empty row and the export date, this count comes to maximumRows +
        // 1, the shortest list that no longer fits. The -1 can never equal the count of reads, so
        // the source itself raises nothing here.
        QTest::newRow("list longer than a sheet")
            << int(XlsxWriter::maximumRows) - 2 << -1 << u"1048576"_qs;
        QTest::newRow("failure half-way") << 50000 << 30000 << u"the disk went away"_qs;
    }

    void failureKeepsEarlierFile() {
        QFETCH(int, count);
        QFETCH(int, failAt);
        QFETCH(QString, message);
        // Makes each record when it is asked for, so a list of over a million persons takes no
        // memory. It counts the reads, which shows afterwards how far the export came.
        class Source : public MemorySource {
        public:
            int CountRecords() override { return count; }
            bool EndOfData(int visited) const override { return visited >= count; }
            void ReadRecord(TmxValues& values) override {
                // The count goes up before the throw, so the failing read is counted too and ends
                // up equal to failAt.
                if (++read == failAt)
                    throw std::runtime_error("the disk went away");
                values = {QStringLiteral("PERSOANA %1").arg(read)};
            }
            int count = 0;
            int failAt = -1;
            int read = 0;
        } source;
        source.columns = {{u"Nume"_qs}};
        source.count = count;
        source.failAt = failAt;
        QTemporaryDir folder;
        // The inner block closes the earlier file, so its bytes are on disk before the export
        // starts.
        const QString target = folder.filePath(u"lista.xlsx"_qs);
        {
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.setSource(&source);
        exporter.Writer = makeRegisterWorkbook;
        exporter.ExportStyle = xsFile;
        exporter.FileName = target;
        exporter.OnGetExtension = [](QString& extension) {
            extension = u"xlsx"_qs;
        };
        // Only ExportError is caught: the source's runtime_error has to arrive as one, with its
        // text kept in the message.
        try {
            exporter.RunExport();
            QFAIL("the failure was not reported");
        } catch (const ExportError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        // Zero reads for the list that is too long, which proves the refusal comes before the
        // first record; 30000 for the failure half-way.
        QCOMPARE(source.read, std::max(failAt, 0));
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        // Hidden files are listed as well, so a temporary file with a leading dot would also be
        // noticed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"lista.xlsx"_qs});
    }
};

QTEST_GUILESS_MAIN(TestExportXlsx)
#include "tst_export_xlsx.moc"
