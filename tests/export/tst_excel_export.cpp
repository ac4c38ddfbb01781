/*
 * Exports lists to Excel sheets and checks them mostly through other programs: xlrd for cell
 * kinds, fonts, borders and widths, LibreOffice for the page setup and the displayed texts. The
 * lists come from the register's own listing, from a single column held in memory or from a source
 * that merely claims many rows. ExcelWriter::cellValue is also tested directly, since it decides
 * which texts can become numbers. The last tests cover the row limit of a sheet and what a refused
 * export leaves on disk.
 */
#include "ExportFixture.h"
#include "FileContent.h"
#include "LibreOffice.h"
#include "MemorySource.h"
#include "ProbeWriter.h"
#include "SheetReaders.h"

#include "export/core/ExcelWriter.h"
#include "export/core/mxExport.h"
#include "register/core/ListingSource.h"

#include <bit>

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace norvix::exporting;

namespace {

// A cell's look in short: "B" bold or "-"; "#" borders on all four sides, " " none, "?" some;
// the alignment "g" general, "l" left, "c" centre, "r" right; "w" shown on several lines.
QString lookOf(const QJsonObject& cell) {
    const QJsonArray sides = cell.value("borders").toArray();
    const bool all = std::all_of(sides.begin(), sides.end(),
                                 [](const QJsonValue& side) { return side.toInt() == 1; });
    const bool none = std::all_of(sides.begin(), sides.end(),
                                  [](const QJsonValue& side) { return side.toInt() == 0; });
    // The alignment code picks one letter: 0 gives "g", 1 "l", 2 "c" and 3 "r". A bold, centred
    // cell with four borders and no wrapping is therefore "B#c".
    return QString(cell.value("bold").toBool() ? "B" : "-") +
           (all    ? "#"
            : none ? " "
                   : "?") +
           QString("glcr").mid(cell.value("align").toInt(), 1) +
           (cell.value("wrap").toBool() ? "w" : "");
}

// The one-digit hour, minute and second show whether the export date is padded with zeros: it must
// read "21.12.2026 09:05:07".
QDateTime fixedMoment() {
    return QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7));
}

// One text column with the register's sheet settings and the given values, exported to a
// sheet in a folder of its own.
struct OneColumnSheet {
    // The order of the members matters at the end: the exporter, which points to `source`, goes
    // first and the folder with the written file last. The path from write() is thus good only
    // while this object lives.
    QTemporaryDir dir;
    MemorySource source;
    TmxCustomExport exporter;

    explicit OneColumnSheet(const QStringList& values,
                            const QString& caption = QStringLiteral("Nume")) {
        source.columns = {{caption, RowSource::FieldKind::Text, 10, 1, true}};
        for (const QString& value : values)
            source.rows.append({value});
        applyRegisterSettings(exporter);
        exporter.Clock = fixedMoment;
    }
    // Nothing is exported before this call, so a test can still change the exporter's options and
    // handlers after construction. The base name has no extension; the path returned is the one
    // really written.
    QString write() {
        exportToFile(exporter, source, xtExcel, dir.filePath(QStringLiteral("foaie")));
        return exporter.RunExport();
    }
};

// Many persons, cheaply: the same texts in every row.
class ManyPersons : public MemorySource {
public:
    // The inherited `rows` stays empty. Counting, rewinding, reading and the end test are all
    // overridden, so a list of 65,000 persons costs no memory for its rows.
    explicit ManyPersons(int count) {
        columns = {{QStringLiteral("Nume"), Kind::Text, 10, 1, true}};
        count_ = count;
    }
    int CountRecords() override { return count_; }
    void FirstRecord() override { read_ = 0; }
    // Ends by the number of rows visited alone; the base class would stop at once, because its
    // `rows` is empty.
    bool EndOfData(int visited) const override { return visited >= count_; }
    void ReadRecord(TmxValues& values) override {
        values = {QStringLiteral("ION")};
        ++read_;
    }

private:
    using Kind = RowSource::FieldKind;
    int count_ = 0;
    int read_ = 0;
};

} // namespace

// Each test makes its own source, exporter and folder, so none depends on another having run. A
// slot ending in _data supplies the rows for the test of the same name.
class ExcelExport : public QObject {
    Q_OBJECT

private slots:
    // The look of the register's sheet as xlrd reads it: each cell's boldness, borders (all
    // four sides or none) and alignment; every cell in the 8-point MS Sans Serif.
    void looksAsTheRegistersSheet() {
        ExportFixture fixture;
        const auto listing = fixture.listing();
        ListingSource source(*listing);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.Clock = fixedMoment;
        exportToFile(exporter, source, xtExcel, fixture.file(QStringLiteral("lista.txt")));
        const QString written = exporter.RunExport();
        // The export replaces the extension it was given: "lista.txt" becomes "lista.XLS".
        QCOMPARE(written, fixture.file(QStringLiteral("lista.XLS")));

        QString error;
        const QJsonObject read = readSheetWithXlrd(written, true, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.value("sheets").toInt(), 1);
        QCOMPARE(read.value("name").toString(), QStringLiteral("Lista"));
        // Each cell is shortened to a few characters, so a whole row can be compared at once and a
        // failure shows which cell differs.
        QList<QStringList> looks;
        for (const QJsonValue& row : read.value("looks").toArray()) {
            QStringList cells;
            for (const QJsonValue& value : row.toArray()) {
                const QJsonObject cell = value.toObject();
                QCOMPARE(cell.value("font").toString(), QStringLiteral("MS Sans Serif"));
                QCOMPARE(cell.value("points").toDouble(), 8.0);
                // The weight must agree with the bold flag: 700 for bold cells, 400 for the
                // others.
                QCOMPARE(cell.value("weight").toInt(), cell.value("bold").toBool() ? 700 : 400);
                cells << lookOf(cell);
            }
            looks << cells;
        }
        // Captions bold, left- or centre-aligned like the grid's columns; the rows in the
        // table font; the corner and the export date without borders.
        const QString l = QStringLiteral("-#l"), c = QStringLiteral("-#c");
        // The row number has general alignment; then come five left-aligned columns, five centred
        // ones and the remarks, left-aligned again.
        const QStringList person{"-#g", l, l, l, l, l, c, c, c, c, c, l};
        QCOMPARE(looks.value(0), (QStringList{"B g", "B#l", "B#l", "B#l", "B#l", "B#l", "B#c",
                                              "B#c", "B#c", "B#c", "B#c", "B#l"}));
        QCOMPARE(looks.value(1), person);
        QCOMPARE(looks.value(2), person);
        QCOMPARE(looks.value(3), person);
        // Row 0 holds the captions, rows 1 to 3 the persons and row 4 is free, which puts the
        // export date in row 5.
        QCOMPARE(looks.value(5).value(0), QStringLiteral("- g"));
        QCOMPARE(textRows(read).value(5).value(0), QStringLiteral("Creat la 21.12.2026 09:05:07"));
        // The register's settings leave the column widths alone, so the sheet must define none.
        QVERIFY(read.value("widths").toObject().isEmpty());
    }

    // The page as LibreOffice sets it up from the sheet: margins, footer, header, protection.
    void pageSetupReachesLibreOffice_data() {
        // Each row gives the header text, the protection switch and the pieces of XML that must
        // turn up in LibreOffice's version of the document.
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("protect");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("register") << QString()
                                  << false
                                  // LibreOffice counts the footer's room into the bottom margin.
                                  << QStringList{
                                         "fo:margin-top=\"0.3in\"",
                                         "fo:margin-left=\"0.3in\" fo:margin-right=\"0.3in\"",
                                         "<style:footer><text:p><text:page-number>",
                                         "<style:header style:display=\"false\"/>"};
        QTest::newRow("header and protection")
            << QStringLiteral("Primăria Bran") << true
            << QStringList{"<style:header><text:p>Primăria Bran</text:p>",
                           "<style:footer><text:p><text:page-number>", "table:protected=\"true\""};
    }
    void pageSetupReachesLibreOffice() {
        QFETCH(QString, header);
        QFETCH(bool, protect);
        QFETCH(QStringList, expected);
        OneColumnSheet sheet({QStringLiteral("ION")});
        sheet.exporter.EXCEL.Header = header;
        sheet.exporter.EXCEL.Protected = protect;
        // The flat format is a single XML text, so the page setup can be searched without
        // unpacking an archive.
        const norvix::testing::Converted flat =
            norvix::testing::convertWithLibreOffice(sheet.write(), QStringLiteral("fods"));
        QVERIFY2(flat.ok(), qPrintable(flat.error));
        // Without the spans and line breaks that only style the texts.
        const QString document =
            QString::fromUtf8(flat.bytes)
                .remove(QRegularExpression(QStringLiteral("</?text:span[^>]*>")))
                .replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
        // An excerpt for the failure message only; the search below goes through the whole
        // document, because the margins and the protection need not stand near the master page.
        const QString page =
            document.mid(document.indexOf(QStringLiteral("<style:master-page")), 3000);
        for (const QString& part : expected)
            QVERIFY2(document.contains(part), qPrintable(part + QStringLiteral(" in ") + page));
    }

    void columnWidthsWhenAsked() {
        OneColumnSheet sheet({QStringLiteral("ION")});
        // Added to the options already set. ColumnWidth alone is not what this test is about: the
        // width is asked for by this flag and given by the next line.
        sheet.exporter.EXCEL.Options |= reSetColumnWidths;
        sheet.exporter.EXCEL.ColumnWidth = 12;
        QString error;
        const QJsonObject widths =
            readSheetWithXlrd(sheet.write(), true, &error).value("widths").toObject();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A sheet of this format has 256 columns. Widths are stored in 1/256 of a character, so 12
        // characters become 3072; the first and last columns stand for the range.
        QCOMPARE(widths.size(), 256);
        QCOMPARE(widths.value("0").toInt(), 12 * 256);
        QCOMPARE(widths.value("255").toInt(), 12 * 256);
    }

    // The header text's lines from the first row, an empty row, the captions, the rows, and two
    // rows below the last the footer text's lines and the export date.
    void headerAndFooterLinesFrameTheList() {
        OneColumnSheet sheet({QStringLiteral("ION"), QStringLiteral("ANA")});
        // The handlers supply the texts while the export runs. The CR LF in the header must give
        // two sheet rows, not one cell with a line break.
        sheet.exporter.OnGetHeader = [](quint32, QString& header) {
            header = "Primăria\r\nBran";
        };
        sheet.exporter.OnGetFooter = [](quint32, QString& footer) {
            footer = "Semnat";
        };
        QString error;
        const QList<QStringList> rows = textRows(readSheetWithXlrd(sheet.write(), false, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The header takes rows 0 and 1, row 2 is free, the captions are in row 3 and the persons
        // in rows 4 and 5. After the free row 6 come the footer and the date. The reader pads
        // every row to the sheet's two columns, hence the empty second texts.
        QCOMPARE(rows, (QList<QStringList>{{"Primăria", ""},
                                           {"Bran", ""},
                                           {"", ""},
                                           {"", "Nume"},
                                           {"1", "ION"},
                                           {"2", "ANA"},
                                           {"", ""},
                                           {"Semnat", ""},
                                           {"Creat la 21.12.2026 09:05:07", ""}}));
    }

    // A text with a line break is shown on its lines; the break is the sheet's own, LF.
    void aTextOnSeveralLinesWraps() {
        // The first value mixes both kinds of break, CR LF and a lone CR; each must become exactly
        // one LF. The second has none, to show that wrapping is set per cell and not for the
        // column.
        OneColumnSheet sheet({QStringLiteral("a\r\nb\rc"), QStringLiteral("ab")},
                             QStringLiteral("Obs"));
        QString error;
        const QJsonObject read = readSheetWithXlrd(sheet.write(), true, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(textRows(read).value(1).value(1), QStringLiteral("a\nb\nc"));
        const QJsonArray looks = read.value("looks").toArray();
        // Row 0 is the caption and column 0 the row number, so the two values are in column 1 of
        // rows 1 and 2.
        QCOMPARE(lookOf(looks[1].toArray()[1].toObject()), QStringLiteral("-#lw"));
        QCOMPARE(lookOf(looks[2].toArray()[1].toObject()), QStringLiteral("-#l"));
    }

    void libreOfficeReadsTheRegistersTexts() {
        ExportFixture fixture;
        const auto listing = fixture.listing();
        ListingSource source(*listing);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exportToFile(exporter, source, xtExcel, fixture.file(QStringLiteral("lista")));
        const norvix::testing::Converted csv = norvix::testing::convertWithLibreOffice(
            exporter.RunExport(), norvix::testing::csvFilter());
        QVERIFY2(csv.ok(), qPrintable(csv.error));
        // LibreOffice's lines are split at LF and trimmed, which also removes a CR. value() gives
        // an empty text for a line that is not there, so a short file fails the comparison instead
        // of stopping the program.
        const QStringList lines = QString::fromUtf8(csv.bytes).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0).trimmed(),
                 QStringLiteral(",Numele si prenumele,Tatal,Mama,Localitatea,Adresa,C.N.P.,Sex,"
                                "Data nasterii,Decedat,Data decesului,Observatii"));
        QCOMPARE(lines.value(1).trimmed(),
                 QStringLiteral("1,ANDREI ŢIPLEA,,,ÎNTORSURA,\"Nr. 12, ap. 4\",2750101080021,F,"
                                "01.01.1975,DA,04.03.2020,"));
        // The code "007" keeps its zeros because it comes from a text field, and the markup in the
        // remark arrives as plain characters.
        QCOMPARE(lines.value(2).trimmed(),
                 QStringLiteral("2,POP ANA,ION,ANA,BRAN,,007,F,31.12.2001,NU,,<b>&amp;</b>"));
        // The remark contains a comma and quotes, so CSV encloses it in quotes and doubles those
        // inside.
        QCOMPARE(lines.value(3).trimmed(),
                 QStringLiteral("3,ŞTEFĂNESCU ION,VASILE,MARIA,BRAN,Str. Morii 3,1830517080012,"
                                "B,17.05.1983,NU,,\"vecin, \"\"Nea Ion\"\"\""));
        // No fixed clock is set in this test, so just the beginning of the date line can be
        // compared.
        QVERIFY(lines.value(5).startsWith(QStringLiteral("Creat la ")));
    }

    // The expected variant fixes the type as well as the value: decimal texts become doubles,
    // texts after "$" become ints, and whatever is not wholly a number stays a QString.
    void cellTextsBecomeValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("leading zeros") << "007" << QVariant(7.0);
        QTest::newRow("decimal") << "12.5" << QVariant(12.5);
        QTest::newRow("exponent") << "1.5e3" << QVariant(1500.0);
        QTest::newRow("leading spaces") << "  -4" << QVariant(-4.0);
        QTest::newRow("hexadecimal") << "$1F" << QVariant(31);
        // Eight digits fill all 32 bits, and the result is read as a signed int: $FFFFFFFF is -1.
        QTest::newRow("eight hexadecimal digits") << "$FFFFFFFF" << QVariant(-1);
        QTest::newRow("empty") << "" << QVariant(QString());
        // Spaces are accepted before a number but not after it; here the text comes back
        // unchanged, its space included.
        QTest::newRow("space after") << "12 " << QVariant(QStringLiteral("12 "));
        QTest::newRow("comma") << "1,5" << QVariant(QStringLiteral("1,5"));
        QTest::newRow("date") << "01.02.1983" << QVariant(QStringLiteral("01.02.1983"));
        QTest::newRow("dollar alone") << "$" << QVariant(QStringLiteral("$"));
        QTest::newRow("personal numeric code") << "1830517080012" << QVariant(1830517080012.0);
        QTest::newRow("fifteen digits") << "999999999999999" << QVariant(999999999999999.0);
        // Sixteen digits, but still below 2^53 (9007199254740992), so a double holds the value
        // exactly.
        QTest::newRow("sixteen digits") << "1234567890123456" << QVariant(1234567890123456.0);
        QTest::newRow("plus sign") << "+12" << QVariant(12.0);
        QTest::newRow("sign alone") << "-" << QVariant(QStringLiteral("-"));
    }
    void cellTextsBecomeValues() {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        const QVariant got = ExcelWriter::cellValue(text);
        // The types are compared separately because QVariant treats an int and a double of equal
        // value as equal: 31 and 31.0 would pass the next line.
        QCOMPARE(got.typeId(), value.typeId());
        QCOMPARE(got, value);
    }

    // Whole numbers are read on a short way; the number cell gets the very double, sign of
    // a zero included, that the general reading of the text gives.
    void wholeNumbersAreTheDoublesOfTheirText() {
        // The list covers signs, leading spaces and zeros, fifteen digits, and numbers a double
        // cannot hold exactly: 9007199254740993 is 2^53 + 1. The last one is also too large for a
        // signed 64-bit integer.
        for (const QString text :
             {"0", "-0", "  +0", "007", "-42", "1830517080012", "999999999999999",
              "-999999999999999", "9007199254740993", "12345678901234567890"}) {
            const QVariant got = ExcelWriter::cellValue(text);
            QCOMPARE(got.typeId(), QMetaType::Double);
            // Compared bit by bit, since == takes 0.0 and -0.0 for the same number.
            QCOMPARE(std::bit_cast<quint64>(got.toDouble()),
                     std::bit_cast<quint64>(text.trimmed().toDouble()));
        }
    }

    // Only the row number and the values of number fields become number cells, and none of
    // them with the option to write every cell as text.
    void numberCellsOnlyForNumberFields_data() {
        QTest::addColumn<bool>("numberField");
        QTest::addColumn<bool>("cellsAsText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // row number, then the value: kind, text
        // The usual beginning of a row: the row number is a number cell (kind 2) with the text
        // "1", followed by kind 1 for a value kept as text. Each case appends the text it expects.
        const QStringList numberedText{"2", "1", "1"};
        QTest::newRow("leading zeros in a text")
            << false << false << "007" << (numberedText + QStringList{"007"});
        QTest::newRow("exponent in a text")
            << false << false << "1E5" << (numberedText + QStringList{"1E5"});
        QTest::newRow("code in a text")
            << false << false << "0123456789012" << (numberedText + QStringList{"0123456789012"});
        QTest::newRow("leading zeros in a number")
            << true << false << "007" << QStringList{"2", "1", "2", "7"};
        QTest::newRow("decimals in a number")
            << true << false << "12.5" << QStringList{"2", "1", "2", "12.5"};
        QTest::newRow("hexadecimal in a number")
            << true << false << "$1F" << QStringList{"2", "1", "2", "31"};
        // A number field does not force a number: a value that cannot be read as one stays a text
        // cell.
        QTest::newRow("a number field's text")
            << true << false << "12 lei" << QStringList{"2", "1", "1", "12 lei"};
        // With this option even the row number turns into a text, so its kind changes from 2 to 1.
        QTest::newRow("a number field as text")
            << true << true << "007" << QStringList{"1", "1", "1", "007"};
    }
    void numberCellsOnlyForNumberFields() {
        QFETCH(bool, numberField);
        QFETCH(bool, cellsAsText);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        MemorySource source;
        source.columns = {{QStringLiteral("Cod"),
                           numberField ? RowSource::FieldKind::Number : RowSource::FieldKind::Text,
                           13, 0, true}};
        source.rows = {{text}};
        TmxCustomExport exporter;
        // The register's settings are not applied here. With row numbers and captions alone, the
        // value is in row 1, column 1, and its row number in column 0.
        exporter.Options = xoRowNumbers | xoShowHeader;
        if (cellsAsText)
            exporter.EXCEL.Options |= reCellsAsText;
        exportToFile(exporter, source, xtExcel, dir.filePath(QStringLiteral("t")));
        QString error;
        const QJsonObject read = readSheetWithXlrd(exporter.RunExport(), false, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList kinds = textRows(read, "types").value(1);
        const QStringList texts = textRows(read).value(1);
        // Both cells are joined into one list, so a failure names the first of the four parts that
        // differs.
        QCOMPARE((QStringList{kinds.value(0), texts.value(0), kinds.value(1), texts.value(1)}),
                 expected);
        // The caption stays a text in a number column.
        QCOMPARE(textRows(read, "types").value(0).value(1), QStringLiteral("1"));
    }

    void refusesAListLongerThanASheet() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("lista.XLS"));
        // Known old content shows later whether the file was replaced or left alone.
        writeFile(target, "earlier");
        // Header row, persons, a free row and the export date: 65,535 rows fit.
        ManyPersons fits(65532);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exportToFile(exporter, fits, xtExcel, target);
        QCOMPARE(exporter.RunExport(), target);
        // The old content has 7 bytes; more than 20 bytes for each person proves that the whole
        // list was written over it.
        QVERIFY(readFile(target).size() > 65532 * 20);

        writeFile(target, "earlier");
        // One person more makes 1 + 65533 + 1 + 1 = 65536 rows, one over the limit.
        ManyPersons tooMany(65533);
        // The exporter is used again with its target and settings; just the source changes.
        exporter.setSource(&tooMany);
        // Caught by hand rather than with QVERIFY_THROWS_EXCEPTION, because the message itself is
        // examined: it must state the limit and name the formats that can take the list.
        try {
            exporter.RunExport();
            QFAIL("the list was not refused");
        } catch (const ExportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("65535")),
                     qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("Comma-Separated Text")));
            // The way out that keeps a spreadsheet: the workbook, with its room.
            QVERIFY2(error.message().contains(QStringLiteral("Microsoft Excel 2007 (xlsx), care "
                                                             "tine pana la 1048576 randuri")),
                     qPrintable(error.message()));
        }
        // A refusal must leave the earlier file untouched, and the next line checks that no partly
        // written file stays beside it.
        QCOMPARE(readFile(target), QByteArray("earlier"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"lista.XLS"});
    }

    void headerLinesThatOverflowAreRefused() {
        QTemporaryDir dir;
        // These persons would fit by themselves: with the captions, the free row and the date they
        // take 65,533 rows. The three header lines and the empty row after them bring the sheet to
        // 65,537, so the limit has to count those rows too.
        ManyPersons persons(65530);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.OnGetHeader = [](quint32, QString& header) {
            header = "a\r\nb\r\nc";
        };
        exportToFile(exporter, persons, xtExcel, dir.filePath(QStringLiteral("lista")));
        QVERIFY_THROWS_EXCEPTION(ExportError, exporter.RunExport());
        // There was no earlier file here, so a refused export must leave the folder empty.
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

// A core application is enough: the exports write files, and the readers run as separate
// processes.
QTEST_GUILESS_MAIN(ExcelExport)
#include "tst_excel_export.moc"
