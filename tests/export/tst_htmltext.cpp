/*
 * Checks the functions that build the page's text piece by piece, without an exporter, a source or
 * a file. Each test makes its own options, changes what it is about and compares the returned
 * lines or cells as whole strings, down to blanks and indentation. The order of the pieces is that
 * of a page: document start, table opening, row start, then cells whose content has been escaped
 * or turned into a link beforehand.
 */
#include "export/core/HtmlText.h"

#include <QTest>

using namespace norvix::exporting;

class TestHtmlText : public QObject {
    Q_OBJECT

private slots:
    void escape_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("ŞTEFĂNESCU ION")
                               << QStringLiteral("ŞTEFĂNESCU ION");
        QTest::newRow("markup") << "<b onclick=\"x()\">A & B</b>"
                                << "&lt;b onclick=&quot;x()&quot;&gt;A &amp; B&lt;/b&gt;";
        // The ampersand is escaped whatever follows it, so a text that already looks like an
        // entity is shown as typed: "&nbsp;" becomes "&amp;nbsp;". Escaping a text twice would
        // therefore change it.
        QTest::newRow("entity stays visible") << "&nbsp;"
                                              << "&amp;nbsp;";
        QTest::newRow("empty") << ""
                               << "";
    }

    void escape() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(html::escape(text), expected);
    }

    // The body's colours (roles 1, 2, 0, 4, 3 and 3 again for the font), then the table's
    // (roles 7, 9, 5), and the odd rows' and the captions' colours (8, 6).
    void templateColors_data() {
        QTest::addColumn<int>("colorTemplate");
        QTest::addColumn<QStringList>("colors");
        // The template travels as an int, a type the test table stores without any registration,
        // and is cast back in the test. The order of the ten colours is what the indices c[0] to
        // c[9] rely on.
        auto row = [](const char* name, TmxHTMLColorTemplate colorTemplate, QStringList colors) {
            QTest::newRow(name) << static_cast<int>(colorTemplate) << colors;
        };
        using T = TmxHTMLColorTemplate;
        // Background, DefaultLink, ActiveLink, VisitedLink, DefaultText, TableBackground,
        // TableFontColor, HeaderBackground, TableOddBackground, HeadersFontColor
        row("ctStandard", T::ctStandard,
            {"FFFFFF", "0000FF", "FF0000", "FFFF00", "000000", "FFFFCF", "000000", "336699",
             "FFFFFF", "FFFFFF"});
        row("ctBW", T::ctBW,
            {"FFFFFF", "AAAAAA", "BBBBBB", "DDDDDD", "000000", "FFFFFF", "000000", "000000",
             "F3F3F3", "FFFFFF"});
        row("ctClassic", T::ctClassic,
            {"339966", "0066CC", "FF0000", "923FC1", "000000", "006BCE", "FFFFFF", "000000",
             "007AEC", "FF0000"});
        row("ctColorful", T::ctColorful,
            {"339966", "0066CC", "FF0000", "923FC1", "000000", "FFFFFF", "FFFFFF", "CC0033",
             "FAF100", "FFFFFF"});
        row("ctDark", T::ctDark,
            {"317676", "DDE760", "FFFF00", "CCCC39", "FFE760", "004040", "FFFFFF", "3A9393",
             "000000", "FFFFFF"});
        row("ctGray", T::ctGray,
            {"FFFFFF", "0000FF", "FF0000", "FFFF00", "000000", "FFFFFF", "000000", "808080",
             "EEEEEE", "FFFFFF"});
        row("ctMSMoney", T::ctMSMoney,
            {"FFFFFF", "0000FF", "FF0000", "AABBAA", "000000", "DEE7DE", "000080", "CEC6B5",
             "FFFBF0", "000000"});
        row("ctOlive", T::ctOlive,
            {"FFFFFF", "0000FF", "FF0000", "FFFF00", "5F605F", "FFFFFF", "000000", "CFC890",
             "FFFFCF", "000000"});
        // The same ten colours as ctStandard: choosing the custom template alone changes nothing
        // until a custom colour is set.
        row("ctCustom with its defaults", T::ctCustom,
            {"FFFFFF", "0000FF", "FF0000", "FFFF00", "000000", "FFFFCF", "000000", "336699",
             "FFFFFF", "FFFFFF"});
    }

    void templateColors() {
        QFETCH(int, colorTemplate);
        QFETCH(QStringList, colors);
        TmxHTMLOptions options;
        options.Template = static_cast<TmxHTMLColorTemplate>(colorTemplate);
        QStringList c;
        // The table above leaves out the number sign that every colour has in the page.
        for (const QString& color : colors)
            c << u'#' + color;

        const QStringList start = html::documentStart(options);
        // The body and its font are counted from the end, because the number of lines before them
        // depends on the title option. The text colour c[4] is used twice, in the body and in the
        // font.
        QCOMPARE(start.at(start.size() - 2),
                 QStringLiteral(" <BODY BGCOLOR=\"%1\" LINK=\"%2\" ALINK=\"%3\" VLINK=\"%4\" "
                                "TEXT=\"%5\">")
                     .arg(c[0], c[1], c[2], c[3], c[4]));
        QCOMPARE(start.last(),
                 QStringLiteral(" <FONT COLOR=\"%1\" FACE=\"Arial,Helvetica\">").arg(c[4]));
        // Three lines: the table's font, the table and the opening of the caption row. The percent
        // sign of "100%" survives arg(), which replaces only a percent sign followed by a number.
        QCOMPARE(
            html::tableOpening(options),
            QStringList({QStringLiteral("  <FONT COLOR=\"%1\" FACE=\"Arial,Helvetica\">").arg(c[6]),
                         QStringLiteral("  <TABLE WIDTH=\"100%\" CELLPADDING=\"4\" "
                                        "CELLSPACING=\"0\" BORDER=\"1\" BGCOLOR=\"%1\">")
                             .arg(c[5]),
                         QStringLiteral("   <TR BGCOLOR=\"%1\">").arg(c[7])}));
        // Row 1 is the first one that gets the odd rows' colour, as rows are counted from 0.
        QCOMPARE(html::dataRowStart(options, 1),
                 QStringLiteral("   <TR BGCOLOR=\"%1\">").arg(c[8]));
        QCOMPARE(html::headerCell(options, {}, {}, u"X"),
                 QStringLiteral("    <TD><B><FONT COLOR=\"%1\"><small>X</small></FONT></B></TD>")
                     .arg(c[9]));
    }

    void customColorsAndFaces() {
        TmxHTMLOptions options;
        options.Template = ctCustom;
        options.CustomColors.Background = 0x80000005; // a system colour: all eight digits
        // A short value is filled up with zeros to six digits and written in capitals, with the
        // low byte last: 0xab gives #0000AB. Six is a minimum, not a limit, as the eight digits of
        // the background show.
        options.CustomColors.HeaderBackground = 0xab;
        options.CustomColors.DefaultFontFace = QStringLiteral("Verdana");
        options.CustomColors.TableFontFace = QStringLiteral("Tahoma");
        QCOMPARE(HTMLColor(options, HtmlColorRole::Background), QStringLiteral("#80000005"));
        QCOMPARE(HTMLColor(options, HtmlColorRole::HeaderBackground), QStringLiteral("#0000AB"));
        // The page and the table each have a face of their own; two different names show that they
        // are not mixed up.
        QCOMPARE(HTMLFontFace(options, HtmlFontPart::Body), QStringLiteral("Verdana"));
        QCOMPARE(HTMLFontFace(options, HtmlFontPart::Table), QStringLiteral("Tahoma"));

        // The faces of the custom colours count only with the custom template.
        options.Template = ctGray;
        // The custom values are still in the options, but the gray template answers with its own
        // font and background.
        QCOMPARE(HTMLFontFace(options, HtmlFontPart::Body), QStringLiteral("Arial,Helvetica"));
        QCOMPARE(HTMLColor(options, HtmlColorRole::Background), QStringLiteral("#FFFFFF"));
    }

    void documentStartOfTheRegister() {
        TmxHTMLOptions options; // the register keeps every default
        const QStringList lines = html::documentStart(options);
        // Four lines up to the charset, three named META lines, the title, the end of the head,
        // the body and its font make 11.
        QCOMPARE(lines.size(), 11);
        // Compared to the letter, blanks included. The charset tells a reader how to decode the
        // page, so the bytes of the file have to be written in windows-1250.
        QCOMPARE(lines.mid(0, 4),
                 QStringList({"<HTML>", " <HEAD>",
                              "  <META HTTP - EQUIV = \"Content - Type\" CONTENT = \"TEXT/HTML\">",
                              "  <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                              "charset=windows-1250\">"}));
        // Only the frame of these three lines is compared, so their contents may change without
        // breaking the test.
        for (int i = 4; i < 7; ++i)
            QVERIFY2(lines[i].startsWith("  <META NAME = \"") && lines[i].endsWith("\" >"),
                     qPrintable(lines[i]));
        QCOMPARE(lines.mid(7, 2), QStringList({"  <TITLE></TITLE>", " </HEAD>"}));
    }

    void titleIsEscapedAndOptional() {
        TmxHTMLOptions options;
        options.Title = QStringLiteral("Evidenta </TITLE><script>");
        // An end tag inside the title must not close the title early, so its brackets have to
        // arrive escaped.
        QVERIFY(html::documentStart(options).contains(
            "  <TITLE>Evidenta &lt;/TITLE&gt;&lt;script&gt;</TITLE>"));
        // Without this option the line is left out altogether, whereas an empty title with the
        // option on still gives an empty TITLE element. The head then ends at index 7 instead of 8
        // and the list is one line shorter.
        options.Options &= ~TmxHTMLOptionSet(hoDisplayTitle);
        const QStringList lines = html::documentStart(options);
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[7], QStringLiteral(" </HEAD>"));
    }

    void tableWithoutGridLines() {
        TmxHTMLOptions options;
        options.Options &= ~TmxHTMLOptionSet(hoShowGridLines);
        // The BORDER attribute disappears as a whole rather than becoming 0; the rest of the line
        // is unchanged.
        QCOMPARE(html::tableOpening(options).at(1),
                 QStringLiteral("  <TABLE WIDTH=\"100%\" CELLPADDING=\"4\" CELLSPACING=\"0\" "
                                "BGCOLOR=\"#FFFFCF\">"));
    }

    // The cell text is what the reader sees, perhaps cut to a width; the value is the whole
    // content of the field. They differ in one row below, the one about the cut cell.
    void cellContent_data() {
        QTest::addColumn<bool>("autoLink");
        QTest::addColumn<QString>("cellText");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("text") << true << "ION"
                              << "ION"
                              << "ION";
        // An empty cell gets a no-break space, as the entity itself and not escaped.
        QTest::newRow("empty") << true << ""
                               << ""
                               << "&nbsp;";
        QTest::newRow("markup") << true << "<i>x</i> & y"
                                << "<i>x</i> & y"
                                << "&lt;i&gt;x&lt;/i&gt; &amp; y";
        // A scheme need not stand at the beginning, and the whole content, with the words before
        // it, becomes both target and label.
        QTest::newRow("address after words")
            << true << "vezi http://primaria.ro"
            << "vezi http://primaria.ro"
            << "<A HREF=\"vezi http://primaria.ro\">vezi http://primaria.ro</A>";
        // The target comes from the value and the label from the cut text, so a narrow column does
        // not shorten the address.
        QTest::newRow("cut cell links to the whole value")
            << true << "mailto:a..."
            << "mailto:ana@primaria.ro"
            << "<A HREF=\"mailto:ana@primaria.ro\">mailto:a...</A>";
        // Quotes are escaped in the target as well. A plain quote would end HREF and turn the rest
        // of the value into another attribute.
        QTest::newRow("target cannot leave its attribute")
            << true << "http://x\" onmouseover=\"y"
            << "http://x\" onmouseover=\"y"
            << "<A HREF=\"http://x&quot; onmouseover=&quot;y\">"
               "http://x&quot; onmouseover=&quot;y</A>";
        QTest::newRow("scheme is case-sensitive") << true << "HTTP://x"
                                                  << "HTTP://x"
                                                  << "HTTP://x";
        // The scheme alone is enough to make a link, nothing has to follow it. Both places in the
        // expected text are filled by the single arg().
        for (const char* scheme : {"https:", "ftp:", "news:", "nntp:"})
            QTest::newRow(scheme) << true << scheme << scheme
                                  << QStringLiteral("<A HREF=\"%1\">%1</A>").arg(scheme);
        // The same value would be a link with the option on, so the difference comes from the
        // option alone.
        QTest::newRow("without hoAutoLink") << false << "http://x"
                                            << "http://x"
                                            << "http://x";
    }

    void cellContent() {
        QFETCH(bool, autoLink);
        QFETCH(QString, cellText);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TmxHTMLOptions options;
        if (!autoLink)
            options.Options &= ~TmxHTMLOptionSet(hoAutoLink);
        QCOMPARE(html::cellContent(options, cellText, value), expected);
    }

    void cells() {
        TmxHTMLOptions options;
        // The width is passed by address, so that a null pointer, used further down, can mean a
        // column without a width.
        const QString width = QStringLiteral("30");
        // With no attributes the tag closes as a bare TD, as the other cells here show; the blank
        // before the bracket thus comes with the alignment text and has to stay for the strings to
        // match.
        QCOMPARE(html::headerCell(options, html::widthAttribute(&width), html::alignAttribute(1),
                                  u"Numele si prenumele"),
                 QStringLiteral("    <TD WIDTH=\"30\" ALIGN=\"Left\" ><B><FONT "
                                "COLOR=\"#FFFFFF\"><small>Numele si prenumele</small></FONT></"
                                "B></TD>"));
        // Only the B element goes; the font colour and the small text of a caption remain.
        options.Options &= ~TmxHTMLOptionSet(hoBoldHeaders);
        QCOMPARE(html::headerCell(options, {}, html::alignAttribute(3), u"Sex"),
                 QStringLiteral("    <TD ALIGN=\"Center\" ><FONT COLOR=\"#FFFFFF\"><small>Sex</"
                                "small></FONT></TD>"));
        // The alignment numbers are 0 for none, 1 for left, 2 for right and 3 for centre. A null
        // width adds nothing, not even a blank.
        QCOMPARE(html::dataCell(html::widthAttribute(nullptr), html::alignAttribute(2), u"12"),
                 QStringLiteral("    <TD ALIGN=\"Right\" ><small>12</small></TD>"));
        // The cell takes finished markup: the entity passes through as it is. A raw value must
        // therefore go through cellContent or escape before it is handed over.
        QCOMPARE(html::dataCell({}, html::alignAttribute(0), u"&nbsp;"),
                 QStringLiteral("    <TD><small>&nbsp;</small></TD>"));
        // The number is set without the small element that the data cells use.
        QCOMPARE(html::rowNumberCell(QStringLiteral("7")),
                 QStringLiteral("    <TD ALIGN=\"Right\">7</TD>"));
        QCOMPARE(html::headerRowNumberCell(), QStringLiteral("    <TD>&nbsp;</TD>"));
    }

    void oddRowColoring() {
        TmxHTMLOptions options;
        // Counted from 0, rows 0 and 2 stay plain and row 1 is coloured, so the second row of a
        // list is the first coloured one.
        QCOMPARE(html::dataRowStart(options, 0), QStringLiteral("   <TR>"));
        QCOMPARE(html::dataRowStart(options, 1), QStringLiteral("   <TR BGCOLOR=\"#FFFFFF\">"));
        QCOMPARE(html::dataRowStart(options, 2), QStringLiteral("   <TR>"));
        options.Options &= ~TmxHTMLOptionSet(hoOddRowColoring);
        QCOMPARE(html::dataRowStart(options, 1), QStringLiteral("   <TR>"));
    }

    void extension() {
        TmxHTMLOptions options;
        // The extension comes in capitals and without a dot.
        QCOMPARE(htmlExtension(options), QStringLiteral("HTML"));
        options.Extension = exHTM;
        QCOMPARE(htmlExtension(options), QStringLiteral("HTM"));
    }
};

QTEST_GUILESS_MAIN(TestHtmlText)
#include "tst_htmltext.moc"
