/*
 * Exports a two-row list held in memory as DIF and as SYLK and compares the whole file, line ends
 * included. The same source and the same helper serve both formats; the test tables switch the row
 * numbers and the caption row on and off together, because both shift the counts or coordinates
 * written to the file. The texts contain quotes and semicolons, which the two formats treat
 * differently. A last test calls the SYLK text function on its own for single values.
 */
#include "FileContent.h"
#include "MemorySource.h"

#include "export/core/InterchangeWriters.h"
#include "export/core/mxExport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace norvix::exporting;

namespace {

using Kind = RowSource::FieldKind;

// A name, a column the grid hides and a remark; values a reader could take apart.
MemorySource smallSource() {
    // The last member of each column tells whether it is visible; the middle one is not. Its cells
    // "x" and "y" must not turn up in any file, but its place still counts.
    MemorySource source;
    source.columns = {{QStringLiteral("Nume"), Kind::Text, 6, 1, true},
                      {QStringLiteral("Ascuns"), Kind::Text, 3, 1, false},
                      {QStringLiteral("Observatii si note"), Kind::Text, 20, 1, true}};
    source.rows = {{QStringLiteral("ION"), QStringLiteral("x"), QStringLiteral("a;b")},
                   {QStringLiteral("zis\"Nea\""), QStringLiteral("y"), QString()}};
    return source;
}

// The last line ends with a break too, so the expected bytes have to close with one. toLatin1
// suffices as the texts here are plain ASCII.
QByteArray lines(const QStringList& list) {
    return (list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// The exporter is given the address of the source, so the source must outlive the export. The file
// is read before the function returns, since the folder is removed with it.
QByteArray exportBytes(TmxCustomExport& exporter, RowSource& source, TmxExportType type) {
    QTemporaryDir dir;
    exporter.setSource(&source);
    exporter.SetExportType(type);
    exporter.ExportStyle = xsFile;
    exporter.FileName = dir.filePath(QStringLiteral("lista"));
    return readFile(exporter.RunExport());
}

} // namespace

class TestInterchange : public QObject {
    Q_OBJECT

private slots:
    void dif_data() {
        QTest::addColumn<bool>("rowNumbers");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QByteArray>("document");
        const QStringList start{"TABLE", "0,1", "\"TMXDBGRIDEXPORT\"", "VECTORS"};
        // The tuples count the header row when there is one.
        const QStringList counts{"\"\"", "TUPLES", "0,2", "\"\"", "DATA", "0,0", "\"\""};
        // Index 2 is the value line under TUPLES: two data rows, or three with the captions.
        QStringList countsWithHeader = counts;
        countsWithHeader[2] = "0,3";
        const QStringList header{"-1,0", "BOT", "1,0", "\"Nume\"", "1,0", "\"Observatii si note\""};
        // Each row begins with two lines and has two lines per cell. Numbered rows are pieced
        // together from this list: mid(2, 4) is the cells of the first row, mid(8) those of the
        // second, and the number goes in front of them. Inner quotes are doubled, and the row
        // number is written as text.
        const QStringList data{"-1,0",    "BOT",  "1,0", "\"ION\"", "1,0",
                               "\"a;b\"", "-1,0", "BOT", "1,0",     "\"zis\"\"Nea\"\"\"",
                               "1,0",     "\"\""};
        const QStringList end{"-1,0", "EOD"};
        // The hidden column counts among the vectors; the header's row-number cell is empty.
        QTest::newRow("row numbers and header")
            << true << true
            << lines(start + QStringList{"0,4"} + countsWithHeader +
                     QStringList{"-1,0", "BOT", "1,0", "\"\""} + header.mid(2) +
                     QStringList{"-1,0", "BOT", "1,0", "\"1\""} + data.mid(2, 4) +
                     QStringList{"-1,0", "BOT", "1,0", "\"2\""} + data.mid(8) + end);
        QTest::newRow("neither") << false << false
                                 << lines(start + QStringList{"0,3"} + counts + data + end);
    }
    void dif() {
        QFETCH(bool, rowNumbers);
        QFETCH(bool, header);
        QFETCH(QByteArray, document);
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.Options.setFlag(xoRowNumbers, rowNumbers);
        exporter.Options.setFlag(xoShowHeader, header);
        // The format has no place for a page header or footer, so the handlers' text must be
        // missing from the expected bytes.
        exporter.OnGetHeader = [](quint32, QString& text) {
            text = QStringLiteral("dropped");
        };
        exporter.OnGetFooter = [](quint32, QString& text) {
            text = QStringLiteral("dropped");
        };
        QCOMPARE(exportBytes(exporter, source, xtDIF), document);
    }

    // X is the place of the column and Y that of the row, both from 1. With row numbers the name
    // is X2 and the remark X4, as the hidden column keeps X3; without them they are X1 and X3. The
    // captions take Y1 and move the first person to Y2. A semicolon separates fields, so one
    // inside a text is doubled.
    void sylk_data() {
        QTest::addColumn<bool>("rowNumbers");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QByteArray>("document");
        // Column 1 (hidden) is not exported: its X is missing from every row.
        QTest::newRow("row numbers and header")
            << true << true
            << lines({"ID;PTMXDBGRIDEXPORT", "C;X2;Y1;K\"Nume\"", "C;X4;Y1;K\"Observatii si note\"",
                      "C;X1;Y2;K\"1\"", "C;X2;Y2;K\"ION\"", "C;X4;Y2;K\"a;;b\"", "C;X1;Y3;K\"2\"",
                      "C;X2;Y3;K\"zis\"Nea\"\"", "C;X4;Y3;K\"\"", "E"});
        QTest::newRow("no header: the first row is 1")
            << false << false
            << lines({"ID;PTMXDBGRIDEXPORT", "C;X1;Y1;K\"ION\"", "C;X3;Y1;K\"a;;b\"",
                      "C;X1;Y2;K\"zis\"Nea\"\"", "C;X3;Y2;K\"\"", "E"});
    }
    void sylk() {
        QFETCH(bool, rowNumbers);
        QFETCH(bool, header);
        QFETCH(QByteArray, document);
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.Options.setFlag(xoRowNumbers, rowNumbers);
        exporter.Options.setFlag(xoShowHeader, header);
        // The footer's text must not reach this file either.
        exporter.OnGetFooter = [](quint32, QString& text) {
            text = QStringLiteral("dropped");
        };
        QCOMPARE(exportBytes(exporter, source, xtSYLK), document);
    }

    // Pairs of a value and its written form with the outer quotes. Each semicolon is doubled on
    // its own, so the four of ";a;;b;" become eight, while quotes inside are left single, unlike
    // in DIF. A carriage return with its line feed counts as one break, so the last value has
    // three breaks and not four.
    void sylkText_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "ION"
                               << "\"ION\"";
        QTest::newRow("semicolons") << ";a;;b;"
                                    << "\";;a;;;;b;;\"";
        QTest::newRow("quotes stay single") << "\"q\""
                                            << "\"\"q\"\"";
        QTest::newRow("empty") << ""
                               << "\"\"";
        // One line of the file is one record: a break inside is written as spreadsheets write it.
        QTest::newRow("line breaks") << "a\r\nb\nc\rd"
                                     << "\"a\x1b :b\x1b :c\x1b :d\"";
    }
    void sylkText() {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(SylkText(value), text);
    }
};

QTEST_GUILESS_MAIN(TestInterchange)
#include "tst_interchange.moc"
