/*
 * Checks how font data is turned into the family, pitch and charset values that ScreenDisplay
 * reports. The table tests build small OS/2 tables in memory and need no installed font, whereas
 * matchedFonts goes through the font system and depends on the machine's fonts. The last test
 * covers the screen resolution.
 */
#include "platform/gui/ScreenDisplay.h"

#include <QGuiApplication>
#include <QTest>

using namespace norvix::platform::display;

namespace {

// An OS/2 table of version 1 with the given family class, PANOSE digits and code-page range.
QByteArray os2Table(int familyClass, QList<int> panose, quint32 codePages = 0x00000003) {
    // Numbers in the table are big-endian: the version ends in byte 1, the family class is byte
    // 30, PANOSE starts at 32 and the code-page range fills 78 to 81. 0x80000000 thus puts 0x80 in
    // byte 78. Bytes not set stay zero.
    QByteArray table(86, '\0');
    table[1] = 1;
    table[30] = char(familyClass);
    for (int i = 0; i < panose.size(); ++i)
        table[32 + i] = char(panose[i]);
    for (int i = 0; i < 4; ++i)
        table[78 + i] = char(codePages >> (24 - 8 * i));
    return table;
}

} // namespace

class TestScreenDisplay : public QObject {
    Q_OBJECT

private slots:
    void familyFromTable_data() {
        QTest::addColumn<QByteArray>("os2");
        QTest::addColumn<int>("family");
        // This row and "monospaced" differ only in the fourth PANOSE digit, 3 against 9, which is
        // enough to turn familySwiss into familyModern.
        QTest::newRow("sans serif") << os2Table(8, {2, 11, 6, 3, 3, 8, 4, 2, 2, 4}) << familySwiss;
        QTest::newRow("serif") << os2Table(1, {2, 2, 6, 3, 5, 4, 5, 2, 3, 4}) << familyRoman;
        QTest::newRow("monospaced") << os2Table(8, {2, 11, 6, 9, 3, 8, 4, 2, 2, 4}) << familyModern;
        QTest::newRow("hand written") << os2Table(10, {3, 1, 1, 1}) << familyScript;
        QTest::newRow("decorative") << os2Table(9, {4, 2, 2, 2}) << familyDecorative;
        // A first PANOSE digit of 0 says nothing, so the family class decides: 8 gives swiss, 5
        // roman, 0 don't care. A missing table gives -1 instead.
        QTest::newRow("no PANOSE, sans class") << os2Table(8, {0}) << familySwiss;
        QTest::newRow("no PANOSE, slab class") << os2Table(5, {0}) << familyRoman;
        QTest::newRow("nothing known") << os2Table(0, {0}) << familyDontCare;
        QTest::newRow("no table") << QByteArray() << -1;
    }
    void familyFromTable() {
        QFETCH(QByteArray, os2);
        QFETCH(int, family);
        QCOMPARE(familyFromOs2Table(os2), family);
    }

    void symbolFromTable() {
        QVERIFY(symbolFromOs2Table(os2Table(12, {5}, 0x80000000)));
        QVERIFY(!symbolFromOs2Table(os2Table(8, {2}, 0x00000003)));
        // Forty bytes end before the code-page range at 78, so the answer must be no, without
        // reading beyond the end.
        QVERIFY(!symbolFromOs2Table(QByteArray(40, '\0')));
    }

    // The fonts the register names are matched by the font system; the machine's DejaVu fonts
    // stand in for them and hold the Romanian letters.
    void matchedFonts_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("charset");
        QTest::addColumn<int>("pitchAndFamily");
        QTest::newRow("register's font") << "MS Sans Serif" << 1 << (familySwiss | variablePitch);
        QTest::newRow("serif") << "DejaVu Serif" << 1 << (familyRoman | variablePitch);
        // A fixed-pitch font is reported without the variablePitch flag.
        QTest::newRow("monospaced") << "DejaVu Sans Mono" << 1 << familyModern;
        QTest::newRow("charset asked for") << "DejaVu Sans" << 0 << (familySwiss | variablePitch);
    }
    void matchedFonts() {
        QFETCH(QString, family);
        QFETCH(int, charset);
        QFETCH(int, pitchAndFamily);
        FontRequest request;
        request.family = family;
        request.charset = charset;
        const FontReport report = ScreenDisplay().reportFont(request);
        QCOMPARE(report.pitchAndFamily, pitchAndFamily);
        // A request for the default charset is answered with the East European one; another
        // charset comes back as asked.
        QCOMPARE(report.charset, charset == defaultCharset ? eastEuropeCharset : charset);
    }

    void offscreenResolution() { QCOMPARE(ScreenDisplay().logicalDotsPerInch(), 96); }
};

QTEST_MAIN(TestScreenDisplay)
#include "tst_screendisplay.moc"
