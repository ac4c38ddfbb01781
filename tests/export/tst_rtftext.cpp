/*
 * Checks the small functions that build pieces of RTF: colour entries, font entries and
 * attributes, paragraphs, cell edges and escaped text. Each gets its input directly and returns a
 * string or a number, so no document is written. The exception to plain values is the font entry,
 * which asks a display for the font's family; a fake display answers with a prepared report. The
 * settings of the register are checked here as well, since its whole document is built from them.
 */
#include "FakeDisplay.h"

#include "export/core/RtfText.h"

#include <QTest>

using namespace norvix::exporting;
namespace display = norvix::platform::display;

// Most slots come in pairs: the one ending in _data fills a table, and its partner runs once for
// each row of it.
class TestRtfText : public QObject {
    Q_OBJECT

private slots:
    void colorTemplates_data() {
        // The number is cast back to the template type in the test. Each expected text joins six
        // entries in role order, and each entry ends in its own semicolon, so a wrong or swapped
        // role changes the text.
        QTest::addColumn<int>("colorTemplate");
        QTest::addColumn<QString>("entries"); // roles 0 to 5
        QTest::newRow("standard") << int(rtStandard)
                                  << "\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                                     "\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                                     "\\red0\\green0\\blue128;\\red128\\green255\\blue0;";
        QTest::newRow("classic") << int(rtClassic)
                                 << "\\red0\\green0\\blue0;\\red255\\green0\\blue0;"
                                    "\\red0\\green0\\blue0;\\red0\\green0\\blue255;"
                                    "\\red0\\green0\\blue0;\\red128\\green128\\blue255;";
        QTest::newRow("colorful") << int(rtColorful)
                                  << "\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                                     "\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                                     "\\red255\\green0\\blue0;\\red128\\green255\\blue0;";
        QTest::newRow("gray") << int(rtGray)
                              << "\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                                 "\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                                 "\\red128\\green128\\blue128;\\red128\\green255\\blue128;";
        // The custom colours of the defaults, the font colours taken as they stand.
        QTest::newRow("custom") << int(rtCustom)
                                << "\\red1\\green2\\blue3;\\red0\\green0\\blue0;"
                                   "\\red8\\green0\\blue0;\\red207\\green255\\blue255;"
                                   "\\red153\\green102\\blue51;\\red255\\green255\\blue255;";
    }
    void colorTemplates() {
        QFETCH(int, colorTemplate);
        QFETCH(QString, entries);
        TmxRTFOptions options;
        options.Template = TmxRTFColorTemplate(colorTemplate);
        // The lowest byte is red: 0x030201 gives red 1, green 2, blue 3.
        options.CustomSettings.DefaultFont.color = 0x030201;
        // Only the three low bytes count, so this gives red 8, green 0, blue 0.
        options.CustomSettings.TableFont.color = 0x80000008; // a system colour, not resolved
        QString written;
        for (int role = 0; role < 6; ++role)
            written += RTFColorEntry(options, RTFColorRole(role));
        QCOMPARE(written, entries);
    }

    void registerSettings() {
        // The cell width and the margins reappear in the expected bytes of the register's RTF
        // document, so a change here changes that document too.
        const TmxRTFOptions options = registerRtfOptions();
        QCOMPARE(options.Template, rtGray);
        // The grid lines are the only option set; the comparison fails if another is added.
        QCOMPARE(options.Options, TmxRTFOptionSet(roShowGridLines));
        QCOMPARE(options.CellWidth, 1400);
        QCOMPARE(options.TopMargin, 101);
        QCOMPARE(options.BottomMargin, 120);
        QCOMPARE(options.LeftMargin, 461);
        QCOMPARE(options.RightMargin, 562);
        QCOMPARE(options.CustomSettings.HeaderBackground, 0xFFFFFFu);
        QCOMPARE(RTFFontAttributes(options.CustomSettings.TableFont), QStringLiteral("\\fs16"));
        QCOMPARE(RTFFontAttributes(options.CustomSettings.HeaderFont), QStringLiteral("\\fs16\\b"));
        QCOMPARE(options.CustomSettings.DefaultFont.name, QStringLiteral("MS Sans Serif"));
    }

    // The family as the display reports it; the character set always that of the text's
    // bytes, whatever the display has for the font.
    void fontEntry_data() {
        QTest::addColumn<int>("pitchAndFamily");
        QTest::addColumn<int>("charset");
        QTest::addColumn<QString>("entry");
        // The upper half of the first number is the family, so 0x22 is swiss and 0x31 modern. The
        // lower half does not show in the entry.
        QTest::newRow("swiss, Central European")
            << 0x22 << 238 << "{\\f2\\fswiss\\fcharset238 Arial;}";
        QTest::newRow("don't care, Western")
            << 0x01 << 0 << "{\\f2\\fdontcare\\fcharset238 Arial;}";
        QTest::newRow("roman, symbol") << 0x12 << 2 << "{\\f2\\froman\\fcharset238 Arial;}";
        QTest::newRow("modern, Japanese") << 0x31 << 128 << "{\\f2\\fmodern\\fcharset238 Arial;}";
        QTest::newRow("script, OEM") << 0x41 << 255 << "{\\f2\\fscript\\fcharset238 Arial;}";
        QTest::newRow("decorative, Greek")
            << 0x51 << 161 << "{\\f2\\fdecorative\\fcharset238 Arial;}";
        // A family outside the known ones, such as 6 or 15, is written as roman.
        QTest::newRow("family 0x60") << 0x60 << 1 << "{\\f2\\froman\\fcharset238 Arial;}";
        QTest::newRow("family 0xF0") << 0xF7 << 204 << "{\\f2\\froman\\fcharset238 Arial;}";
    }
    void fontEntry() {
        QFETCH(int, pitchAndFamily);
        QFETCH(int, charset);
        QFETCH(QString, entry);
        FakeDisplay screen;
        // The report is looked up by font name, so it must be in place before the entry is built.
        screen.reports.insert(QStringLiteral("Arial"), {pitchAndFamily, charset});
        ExportFont font;
        font.name = QStringLiteral("Arial");
        QCOMPARE(RTFFontEntry(2, font, screen), entry);
    }

    void fontAttributes_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("strikeOut");
        QTest::addColumn<QString>("attributes");
        // Negative heights are in dots, and RTF counts sizes in half points. At 96 dots per inch,
        // 11 dots are 8.25 points, which become 8 and so fs16; 13 dots are 9.75, which become 10
        // and so fs20.
        QTest::newRow("8 pt") << -11 << false << false << false << false << "\\fs16";
        QTest::newRow("italic") << -11 << false << true << false << false << "\\fs16\\i";
        // The order of the attributes is fixed, as the expected text is compared as a whole.
        QTest::newRow("all, in order")
            << -16 << true << true << true << true << "\\fs24\\b\\i\\ul\\strike";
        QTest::newRow("10 pt, struck")
            << -13 << false << false << false << true << "\\fs20\\strike";
    }
    void fontAttributes() {
        QFETCH(int, height);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(bool, strikeOut);
        QFETCH(QString, attributes);
        ExportFont font;
        font.height = height;
        font.bold = bold;
        font.italic = italic;
        font.underline = underline;
        font.strikeOut = strikeOut;
        QCOMPARE(RTFFontAttributes(font), attributes);
    }

    void paragraph() {
        ExportFont font;
        font.italic = true;
        // The size comes from a font whose height was never set. The space after cf0 ends the
        // control word: without it, a text starting with a digit would change the colour number.
        // The braces are escaped here as in a cell.
        QCOMPARE(RTFParagraph(font, u"Creat la 21.12.2026 {x}"),
                 QStringLiteral(
                     "\\par \\pard\\plain\\f0\\fs16\\i\\cf0 Creat la 21.12.2026 \\{x\\}\r\n"));
    }

    void cellPositions_data() {
        QTest::addColumn<int>("dotsPerInch");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<QList<int>>("positions");
        // The edge of cell k, counted from 0, is (k + 1) * width * 100 / dots per inch, rounded
        // once at the end. The third edge at 96 dpi is thus 4375; adding up rounded widths of 1458
        // would give 4374.
        QTest::newRow("96 dpi") << 96 << 1400
                                << QList<int>{1458,  2917,  4375,  5833,  7292,  8750,
                                              10208, 11667, 13125, 14583, 16042, 17500};
        QTest::newRow("120 dpi") << 120 << 1400
                                 << QList<int>{1167, 2333, 3500,  4667,  5833,  7000,
                                               8167, 9333, 10500, 11667, 12833, 14000};
        // Exact halves: 12.5 and 37.5 twips go to the even neighbour.
        QTest::newRow("halves to even") << 96 << 12 << QList<int>{12, 25, 38, 50};
    }
    void cellPositions() {
        QFETCH(int, dotsPerInch);
        QFETCH(int, cellWidth);
        QFETCH(QList<int>, positions);
        for (int k = 0; k < positions.size(); ++k)
            QCOMPARE(RTFCellPosition(k, cellWidth, dotsPerInch), positions[k]);
    }

    void text_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "POPESCU ION"
                               << "POPESCU ION";
        QTest::newRow("backslash and braces") << "C:\\acte {vechi}"
                                              << "C:\\\\acte \\{vechi\\}";
        QTest::newRow("Romanian letters")
            << QStringLiteral("ŞTEFĂNESCU Ţâî")
            << "\\u350\\'aaTEF\\u258\\'c3NESCU \\u354\\'de\\u226\\'e2\\u238\\'ee";
        // The letter itself for Unicode readers, the cedilla form of the code page for others.
        QTest::newRow("comma below") << QStringLiteral("Șș") << "\\u536\\'aa\\u537\\'ba";
        // A character the code page lacks gets a question mark as its replacement for readers
        // without Unicode.
        QTest::newRow("outside the code page") << QString(QChar(0x4E2D)) << "\\u20013?";
        // RTF takes the number as a signed 16-bit value, so 65281 is written as 65281 - 65536 =
        // -255.
        QTest::newRow("above 32767: negative") << QString(QChar(0xFF01)) << "\\u-255?";
        // CR LF counts as one break; taken separately it would give two lines. The space after
        // each control word ends it and is not part of the text.
        QTest::newRow("line breaks and tab")
            << "rand unu\r\nrand doi\nrand trei\rpatru\tcinci"
            << "rand unu\\line rand doi\\line rand trei\\line patru\\tab cinci";
        // An empty text gives an empty result, so an empty cell holds no stray control words.
        QTest::newRow("empty") << ""
                               << "";
    }
    void text() {
        QFETCH(QString, value);
        QFETCH(QString, escaped);
        QCOMPARE(RTFText(value), escaped);
    }
};

QTEST_GUILESS_MAIN(TestRtfText)
#include "tst_rtftext.moc"
