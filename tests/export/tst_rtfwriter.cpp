/*
 * Runs the exporter on a two-row table held in memory and compares the RTF it writes with text put
 * together from pieces. Each test creates a FakeDisplay, a source and an exporter, and exportBytes
 * takes them through RunExport into a temporary folder and hands back the bytes. A fixed clock
 * keeps the creation line the same from run to run, so whole documents can be compared byte for
 * byte. The row tests cut the first data row out of the document and vary a few options.
 */
#include "FakeDisplay.h"
#include "FileContent.h"
#include "MemorySource.h"
#include "RtfPieces.h"

#include "export/core/mxExport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace norvix::exporting;
using namespace rtfpieces;

namespace {

using Kind = RowSource::FieldKind;

// A name, a column the grid hides and a right-aligned number.
MemorySource smallSource() {
    MemorySource source;
    source.columns = {{QStringLiteral("Nume"), Kind::Text, 6, 1, true},
                      {QStringLiteral("Ascuns"), Kind::Text, 3, 1, false},
                      {QStringLiteral("Suma"), Kind::Number, 15, 2, true}};
    // Braces are RTF syntax, so the second name shows that text is escaped: wholeDocument expects
    // A\{N\}A.
    source.rows = {{QStringLiteral("ION"), QStringLiteral("x"), QStringLiteral("42")},
                   {QStringLiteral("A{N}A"), QStringLiteral("y"), QStringLiteral("7")}};
    return source;
}

QDateTime fixedMoment() {
    return QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7));
}

QByteArray exportBytes(TmxCustomExport& exporter, RowSource& source, TmxExportType type,
                       QString* written = nullptr) {
    // The folder is deleted when this function returns, so the file has to be read before that,
    // and callers get the bare file name instead of a path that no longer exists.
    QTemporaryDir dir;
    exporter.setSource(&source);
    exporter.SetExportType(type);
    exporter.ExportStyle = xsFile;
    // The name carries no extension; RunExport returns the path with the one that belongs to the
    // type, such as lista.RTF.
    exporter.FileName = dir.filePath(QStringLiteral("lista"));
    exporter.Clock = fixedMoment;
    const QString name = exporter.RunExport();
    if (written != nullptr)
        *written = QFileInfo(name).fileName();
    return readFile(name);
}

// The line of the first data row, from its definition to its end.
QByteArray firstDataRow(const QByteArray& document) {
    const qsizetype header = document.indexOf("\\trowd");
    // The first \trowd belongs to the caption row. Searching from header itself would find that
    // row again, hence the + 1. The + 2 in the next line keeps the closing CR LF in the result.
    const qsizetype start = document.indexOf("\\trowd", header + 1);
    return document.mid(start, document.indexOf("\r\n", start) + 2 - start);
}

} // namespace

class TestRtfWriter : public QObject {
    Q_OBJECT

private slots:
    // The defaults: the standard template, grid lines and odd rows shaded; header and footer
    // lines as paragraphs; the hidden column still has its cell in every row.
    void wholeDocument() {
        FakeDisplay screen;
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        // The line break splits the header into two \par paragraphs, Lista and Sat.
        exporter.OnGetHeader = [](quint32, QString& header) {
            header = QStringLiteral("Lista\r\nSat");
        };
        exporter.OnGetFooter = [](quint32, QString& footer) {
            footer = QStringLiteral("Sfarsit");
        };
        const QByteArray three = QByteArray(borders);
        QByteArray expected =
            QByteArray(start) + fontTable +
            "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue0;"
            "\\red0\\green0\\blue128;\\red255\\green255\\blue255;\\red128\\green255\\blue0;}\r\n"
            "\\margl461\\margr562\\margt101\\margb101" +
            page +
            "\\par \\pard\\plain\\f0\\fs16\\cf0 Lista\r\n"
            "\\par \\pard\\plain\\f0\\fs16\\cf0 Sat\r\n";
        expected += prologue;
        // \cf and \clcbpat are indexes into the colour table above, counted from 0: captions are
        // white (1) on 0,0,128 (3), data rows black (2) on white (4) or on 128,255,0 (5). The
        // edges are multiples of 140000 / 96 = 1458.33, rounded: 1458, 2917, 4375. There are three
        // edges but two texts, because the hidden column has no text.
        expected += rowDefinition(three + " \\clcbpat3", {1458, 2917, 4375}) +
                    " {\\f1\\fs16\\b\\cf1\\cgrid0 \\ql Nume\\cell \\qr Suma\\cell " + rowEnd;
        expected += rowDefinition(three + " \\clcbpat4", {1458, 2917, 4375}) +
                    " {\\f2\\fs16\\cf2\\cgrid0 \\ql ION\\cell \\qr 42\\cell " + rowEnd;
        // Shading counts data rows from 0, so the second row is the odd one and takes colour 5.
        expected += rowDefinition(three + " \\clcbpat5", {1458, 2917, 4375}) +
                    " {\\f2\\fs16\\cf2\\cgrid0 \\ql A\\{N\\}A\\cell \\qr 7\\cell " + rowEnd;
        expected += QByteArray(tableEnd) +
                    "\\par \\pard\\plain\\f0\\fs16\\cf0 Sfarsit\r\n"
                    "\\par \\pard\\plain\\f0\\fs16\\cf0 Creat la 21.12.2026 09:05:07\r\n"
                    "}}";
        QCOMPARE(exportBytes(exporter, source, xtRTF), expected);
    }

    void rowVariants_data() {
        QTest::addColumn<int>("dotsPerInch");
        QTest::addColumn<bool>("rowNumbers");
        QTest::addColumn<bool>("gridLines");
        QTest::addColumn<bool>("alignments");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QByteArray>("row");
        const QByteArray grid = QByteArray(borders) + " \\clcbpat4";
        // At 120 dpi the edges are multiples of 140000 / 120 = 1166.67, and the row number adds a
        // fourth cell in front. Its text has neither \ql nor \qr.
        QTest::newRow("120 dpi, row numbers")
            << 120 << true << true << true << false
            << rowDefinition(grid, {1167, 2333, 3500, 4667}) +
                   " {\\f2\\fs16\\cf2\\cgrid0 1\\cell \\ql ION\\cell \\qr 42\\cell " + rowEnd;
        QTest::newRow("italic table font, no grid lines")
            << 96 << false << false << true << true
            << rowDefinition(" \\clcbpat4", {1458, 2917, 4375}) +
                   " {\\f2\\fs16\\i\\cf2\\cgrid0 \\ql ION\\cell \\qr 42\\cell " + rowEnd;
        QTest::newRow("no alignments")
            << 96 << false << true << false << false
            << rowDefinition(grid, {1458, 2917, 4375}) +
                   " {\\f2\\fs16\\cf2\\cgrid0 ION\\cell 42\\cell " + rowEnd;
    }
    void rowVariants() {
        QFETCH(int, dotsPerInch);
        QFETCH(bool, rowNumbers);
        QFETCH(bool, gridLines);
        QFETCH(bool, alignments);
        QFETCH(bool, italic);
        QFETCH(QByteArray, row);
        FakeDisplay screen(dotsPerInch);
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        // Flags are set or cleared explicitly, so the expected rows do not hang on the defaults
        // for them.
        exporter.Options.setFlag(xoRowNumbers, rowNumbers);
        exporter.Options.setFlag(xoUseAlignments, alignments);
        exporter.DOC_RTF.Options.setFlag(roShowGridLines, gridLines);
        exporter.DOC_RTF.CustomSettings.TableFont.italic = italic;
        QCOMPARE(firstDataRow(exportBytes(exporter, source, xtRTF)), row);
    }

    // Without odd-row shading every data row is shaded with the table background.
    void oddRowsUnshaded() {
        FakeDisplay screen;
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        exporter.DOC_RTF = registerRtfOptions();
        const QByteArray document = exportBytes(exporter, source, xtRTF);
        // Two data rows with three cells each, the hidden column's cell included, make 6.
        QCOMPARE(document.count("\\clcbpat4"), 6);
        QCOMPARE(document.count("\\clcbpat5"), 0);
        QVERIFY(document.contains("\\margb120"));
    }

    void wordIsTheSameDocument() {
        FakeDisplay screen;
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        QString rtfName, wordName;
        const QByteArray rtf = exportBytes(exporter, source, xtRTF, &rtfName);
        // The same exporter runs twice, so this also shows that the first run leaves nothing
        // behind that changes the second. The documents can be equal because the clock is fixed.
        const QByteArray word = exportBytes(exporter, source, xtWord, &wordName);
        QCOMPARE(rtfName, QStringLiteral("lista.RTF"));
        QCOMPARE(wordName, QStringLiteral("lista.DOC"));
        QCOMPARE(word, rtf);
    }
};

// The guiless main creates a QCoreApplication, with no window system needed. The moc file is
// included after the class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
