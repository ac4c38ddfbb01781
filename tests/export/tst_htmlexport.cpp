/*
 * Exports one fixed register as HTML and checks the page by its bytes and by what three readers
 * make of it: the read-back helper, LibreOffice's spreadsheet and, where installed, Chromium. The
 * first two must find the same table, which is therefore kept in one place. The remaining tests
 * change single options of the exporter before the export and look at the lines of the file. The
 * options have to be set before exportTo is called, as that call writes the page.
 */
#include "FileContent.h"
#include "LibreOffice.h"
#include "ReadBack.h"
#include "RegisterExportFixture.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace norvix::exporting;

namespace {

// The cells of the fixture's page as a reader of HTML sees them: "&nbsp;" is a no-break space.
QList<QStringList> registerCells() {
    // Stands for every empty cell, the caption over the row numbers included. The cells hold the
    // text as decoded, so the remark with tags is written here with its plain signs.
    const QString none = QStringLiteral("\u00A0");
    QList<QStringList> rows = {
        {none, "Numele si prenumele", "Tatal", "Mama", "Localitatea", "Adresa", "C.N.P.", "Sex",
         "Data nasterii", "Decedat", "Data decesului", "Observatii"},
        {"1", "DUMITRU PETRE", "VASILE", "ANA", QStringLiteral("IAŞI"), none, "1401224220055", "B",
         "24.12.1940", "DA", "29.02.2020", "<b>vezi</b> & \"nota\""},
        {"2", "IONESCU VASILE", "PETRE", "IOANA", "SIBIU", none, "1700615320033", "B", "15.06.1970",
         "NU", none, "zis \"Lica\""},
        {"3", "MARIN ELENA", "DAN", "RODICA", "ARAD", "Nr. 7", "2651130020044", "F", "30.11.1965",
         "NU", none, "rand unu\nrand doi"},
        {"4", "POPESCU ANA", "ION", "ELENA", "CLUJ", "Bd. Eroilor 2", "2900101120022", "F",
         "01.01.1990", "NU", none, "mutata, Cluj"},
        {"5", QStringLiteral("ŞTEFĂNESCU ŢICU"), "GHEORGHE", "MARIA", QStringLiteral("BRAŞOV"),
         QStringLiteral("Str. Lungă 5"), "1850312080011", "B", "12.03.1985", "NU", none, none},
    };
    return rows;
}

// The caller owns the profile folder and must keep it until the browser has ended. A folder of its
// own keeps the run apart from the user's profile and from a browser that is already open.
QStringList chromiumArguments(const QString& profile) {
    QStringList arguments = {"--headless",
                             "--disable-gpu",
                             "--no-first-run",
                             "--disable-background-networking",
                             "--disable-component-update",
                             "--disable-sync",
                             "--user-data-dir=" + profile};
    // Chromium refuses to start its sandbox as root.
    if (geteuid() == 0)
        arguments << "--no-sandbox";
    return arguments;
}

} // namespace

class TestHtmlExport : public QObject {
    Q_OBJECT

private slots:
    void registerHtml() {
        RegisterExportFixture fixture;
        const QString path = fixture.exportTo(xtHTML);
        QVERIFY(path.endsWith(".HTML"));
        // The bytes fix the encoding and the layout as well; the read-back that follows shows that
        // the same page also parses into the right cells.
        QCOMPARE(readFile(path), expectedBytes("register.html"));

        const QJsonObject read = readBack("html", path);
        QCOMPARE(rowsOf(read), registerCells());
        // None of the fixture's values holds an address, so no cell may have become a link.
        QCOMPARE(read.value("links").toArray().size(), 0);
    }

    void registerHtmlInTheSuite() {
        RegisterExportFixture fixture;
        const QString path = fixture.exportTo(xtHTML);
        // The last argument names the spreadsheet's HTML import; left to itself LibreOffice opens
        // a page as a text document, which has no CSV to give.
        const auto calc = norvix::testing::convertWithLibreOffice(
            path, norvix::testing::csvFilter(), QStringLiteral("HTML (StarCalc)"));
        QVERIFY2(calc.ok(), qPrintable(calc.error));
        writeFile(fixture.folder() + "/read-back.csv", calc.bytes);
        // The suite gives each rule a row of its own, and shows "&nbsp;" as a plain space.
        QList<QStringList> expected = registerCells();
        for (QStringList& row : expected)
            row.replaceInStrings(QStringLiteral("\u00A0"), " ");
        const QList<QStringList> rows =
            rowsOf(readBack("csv", fixture.folder() + "/read-back.csv"));
        qsizetype header = 0;
        // Looks for the captions by their second cell, since rows may come before the table.
        // value(1) gives an empty text for a row that is too short. If the captions are not found,
        // header ends at rows.size() and the comparison below fails on an empty list.
        while (header < rows.size() && rows[header].value(1) != expected[0][1])
            ++header;
        QCOMPARE(rows.mid(header, expected.size()), expected);
        QCOMPARE(rows.last().first().trimmed(), QStringLiteral("Creat la 17.05.2024 14:03:09"));
    }

    // What a browser makes of the page: the Romanian letters as written, and the markup of a
    // remark as text, not as an element.
    void registerHtmlInABrowser() {
        // A machine without the browser skips this test instead of failing it.
        if (QStandardPaths::findExecutable("chromium").isEmpty())
            QSKIP("no chromium on this machine");
        RegisterExportFixture fixture;
        const QString path = fixture.exportTo(xtHTML);
        QTemporaryDir profile;
        QProcess chromium;
        // --dump-dom prints the page as parsed, written out again as HTML. The profile is declared
        // before the process and so is removed only after the process object is gone.
        chromium.start("chromium", chromiumArguments(profile.path()) << "--dump-dom"
                                                                     << "file://" + path);
        // Waits two minutes at most; a browser that did not start fails here too.
        QVERIFY(chromium.waitForFinished(120000));
        const QString dom = QString::fromUtf8(chromium.readAllStandardOutput());
        QVERIFY2(dom.contains(QStringLiteral("ŞTEFĂNESCU ŢICU")), qPrintable(dom.left(2000)));
        QVERIFY(dom.contains(QStringLiteral("Str. Lungă 5")));
        // In text the browser writes quotes plainly and escapes only the angle brackets and the
        // ampersand. Had the tags been taken as an element, they would appear here unescaped.
        QVERIFY(dom.contains("&lt;b&gt;vezi&lt;/b&gt; &amp; \"nota\""));
    }

    void withoutHeaderRow() {
        RegisterExportFixture fixture;
        // The mask clears this one flag and leaves the others as the register sets them.
        fixture.exporter().Options &= ~TmxExportOptionSet(xoShowHeader);
        fixture.exporter().HTML.Options &= ~TmxHTMLOptionSet(hoOddRowColoring);
        const QStringList lines = fileLines(fixture.exportTo(xtHTML));
        const int table = int(lines.indexOf(QRegularExpression("  <TABLE .*")));
        QVERIFY(table > 0);
        // The row opening in the header colour belongs to the table's opening and stays when the
        // captions are off; the first data row follows it directly, beginning with its number.
        QCOMPARE(lines.mid(table - 1, 5),
                 QStringList({"  <FONT COLOR=\"#000000\" FACE=\"Arial,Helvetica\">", lines[table],
                              "   <TR BGCOLOR=\"#336699\">", "   <TR>",
                              "    <TD ALIGN=\"Right\">1</TD>"}));
        // One opening from the table's start and one for each of the five persons.
        QCOMPARE(lines.filter(QRegularExpression("^   <TR")).size(), 1 + 5);
        // The closing bracket in the search text matters: the body has the same colour, but its
        // line goes on with the link colours, so it is not caught.
        QVERIFY(lines.filter("BGCOLOR=\"#FFFFFF\">").isEmpty());
    }

    void shortExtensionAndTitle() {
        RegisterExportFixture fixture;
        fixture.exporter().HTML.Extension = exHTM;
        fixture.exporter().HTML.Title = QStringLiteral("Lista & <evidenta>");
        const QString path = fixture.exportTo(xtHTML);
        QVERIFY(path.endsWith(".HTM"));
        QVERIFY(fileLines(path).contains("  <TITLE>Lista &amp; &lt;evidenta&gt;</TITLE>"));
    }
};

QTEST_GUILESS_MAIN(TestHtmlExport)
#include "tst_htmlexport.moc"
