/*
 * Drives TmxNativeExcel through single calls or short sequences and compares the bytes it gathers
 * with records spelled out in hex. A fresh writer already holds 24 bytes, 10 for the beginning and
 * 14 for the dimensions, so many checks look only at what follows offset 24. Cell records also
 * depend on state the writer keeps between calls: the cursor, the active font and the format
 * fields. A cell takes its position and attributes from that state, and writing it then moves the
 * cursor.
 */
#include "FileContent.h"

#include "export/core/mxNativeExcel.h"

#include <QTemporaryDir>
#include <QTest>

using namespace norvix::exporting;

namespace {

// Zero bytes are spelled as 00 because a real one would end the C string. The spaces only part the
// bytes for the reader.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

const QByteArray beginBiff5 = hex("09 08 06 00 00 02 10 00 00 00");
const QByteArray dimensionsBiff5 = hex("00 02 0A 00 00 00 FF FF 00 00 00 01 00 00");
const QByteArray endOfFile = hex("0A 00 00 00");

} // namespace

// Each slot builds its own writers, so no cursor, font or buffer carries over from one test to the
// next.
class NativeExcel : public QObject {
    Q_OBJECT

private slots:
    // Saving works right after construction, without StartFile or FinishFile: the file gets the 24
    // bytes already in the buffer and no end record.
    void freshWriterHoldsTheBeginningAndDimensions() {
        QTemporaryDir dir;
        TmxNativeExcel excel;
        excel.SetFileName(dir.filePath(QStringLiteral("gol")));
        excel.SaveToFile();
        const QByteArray bytes = readFile(dir.filePath(QStringLiteral("gol.XLS")));
        QCOMPARE(bytes.size(), 24);
        QCOMPARE(bytes, beginBiff5 + dimensionsBiff5);
    }

    // StartFile on a fresh writer must not add a second beginning. The length field 0B 00 is 11:
    // seven bytes of position and attributes, one length byte and three letters. The cursor starts
    // at row 1, column 1, stored as 0 and 0, and then goes one to the right.
    void writesATextCellAtTheCursor() {
        TmxNativeExcel excel;
        excel.StartFile();
        excel.WriteLabel(QStringLiteral("abc"));
        excel.FinishFile();
        QCOMPARE(excel.Buffer(), beginBiff5 + dimensionsBiff5 +
                                     hex("04 00 0B 00 00 00 00 00 40 00 00 03 61 62 63") +
                                     endOfFile);
        QCOMPARE(excel.Row(), 1);
        QCOMPARE(excel.Column(), 2);
    }

    // Each expected record is a two-byte code, a two-byte length with the low byte first, then the
    // data. The operation number picks the call in the switch of writesEachRecord, so the two must
    // be changed together.
    void writesEachRecord_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QByteArray>("expected");
        // Columns 1 to 256 are stored from zero, as 00 and FF. The width 12 is stored in 256ths:
        // 12 * 256 = 0x0C00, low byte first.
        QTest::newRow("column width") << 0 << hex("24 00 04 00 00 FF 00 0C");
        QTest::newRow("header") << 1 << hex("14 00 03 00 02 26 50");
        QTest::newRow("footer") << 2 << hex("15 00 01 00 00");
        QTest::newRow("left margin") << 3 << hex("26 00 08 00 33 33 33 33 33 33 D3 3F");
        QTest::newRow("bottom margin") << 4 << hex("29 00 08 00 00 00 00 00 00 00 E0 3F");
        QTest::newRow("protection") << 5 << hex("12 00 02 00 01 00");
        QTest::newRow("blank") << 6 << hex("01 00 07 00 00 00 00 00 40 00 00");
        QTest::newRow("integer") << 7 << hex("02 00 09 00 00 00 00 00 40 00 00 39 30");
        QTest::newRow("number") << 8
                                << hex("03 00 0F 00 00 00 00 00 40 00 00 00 00 00 00 00 00 04 40");
        // Of the last two bytes the first is the value or the error code, and the second tells
        // which: 0 for a boolean, 1 for an error.
        QTest::newRow("true") << 9 << hex("05 00 09 00 00 00 00 00 40 00 00 01 00");
        QTest::newRow("#N/A") << 10 << hex("05 00 09 00 00 00 00 00 40 00 00 2A 01");
        // The length 0x12 is 18: five fixed bytes and the 13 letters of the name. The 03 joins
        // bold and italic, both set on the font in the test.
        QTest::newRow("font") << 11 << hex("31 00 12 00 A0 00 03 00 0D") + "MS Sans Serif";
        // 65536 does not fit the 16 bits of an integer record, so WriteInteger turns to a number
        // record, which holds it as a double.
        QTest::newRow("large integer as number")
            << 12 << hex("03 00 0F 00 00 00 00 00 40 00 00 00 00 00 00 00 00 F0 40");
    }
    void writesEachRecord() {
        QFETCH(int, operation);
        QFETCH(QByteArray, expected);
        TmxNativeExcel excel;
        ExportFont font;
        font.bold = true;
        font.italic = true;
        switch (operation) {
        case 0:
            excel.WriteColumnWidth(1, 256, 12);
            break;
        case 1:
            excel.WriteHeader(QStringLiteral("&P"));
            break;
        case 2:
            excel.WriteFooter(QString());
            break;
        case 3:
            excel.WriteLeftMargin(0.3);
            break;
        case 4:
            excel.WriteBottomMargin(0.5);
            break;
        case 5:
            excel.WriteProtection(true);
            break;
        case 6:
            excel.WriteBlank();
            break;
        case 7:
            excel.WriteInteger(12345);
            break;
        case 8:
            excel.WriteNumber(2.5);
            break;
        case 9:
            excel.WriteBoolean(true);
            break;
        case 10:
            excel.WriteBoolErr(beNA);
            break;
        case 11:
            excel.WriteFont(&font);
            break;
        case 12:
            excel.WriteInteger(65536);
            break;
        }
        QCOMPARE(excel.Buffer().mid(24), expected);
    }

    // The first attribute byte has 40 for locked and 80 for hidden. The second holds the font
    // number in its top two bits. The third adds up alignment, borders and shading: right is 03,
    // the left border 08 and shading 80, together 8B.
    void cellPrefixCarriesTheFormat_data() {
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<uint>("borders");
        QTest::addColumn<bool>("shading");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QByteArray>("attributes");
        QTest::newRow("defaults") << 0 << int(eaGeneral) << 0u << false << true << false
                                  << hex("40 00 00");
        QTest::newRow("header font, all borders")
            << 1 << int(eaGeneral) << uint(allBorders) << false << true << false << hex("40 40 78");
        QTest::newRow("table font, centred")
            << 2 << int(eaCenter) << 0u << false << true << false << hex("40 80 02");
        QTest::newRow("third font, right, shaded, hidden")
            << 3 << int(eaRight) << uint(ebLeft) << true << false << true << hex("80 C0 8B");
        // Two bits hold only 0 to 3, so font 4 leaves them at zero.
        QTest::newRow("fourth font encodes as 0") << 4 << int(eaMultiPlan) << uint(ebBottom)
                                                  << false << false << false << hex("00 00 47");
    }
    void cellPrefixCarriesTheFormat() {
        QFETCH(int, font);
        QFETCH(int, alignment);
        QFETCH(uint, borders);
        QFETCH(bool, shading);
        QFETCH(bool, locked);
        QFETCH(bool, hidden);
        QFETCH(QByteArray, attributes);
        TmxNativeExcel excel;
        ExportFont plain;
        // A font number is accepted only once fonts have been written, so they come first. The
        // start is taken after them to keep their records out of the comparison.
        for (int i = 0; i < 4; ++i)
            excel.WriteFont(&plain);
        const qsizetype start = excel.Buffer().size();
        excel.SetActiveFont(font);
        excel.Alignment = TmxExcelAlignment(alignment);
        excel.Borders = borders;
        excel.Shading = shading;
        excel.Locked = locked;
        excel.Hidden = hidden;
        excel.SetRow(3);
        excel.SetColumn(2);
        excel.WriteBlank();
        QCOMPARE(excel.Buffer().mid(start), hex("01 00 07 00 02 00 01 00") + attributes);
    }

    // The last row is 65535 and the last column 256. A step over an edge goes on in the
    // neighbouring row or column: right from row 5, column 256 leads to row 6, column 1. In the
    // corner where no neighbour is left, the cursor stays.
    void cursorMovesAndWraps_data() {
        QTest::addColumn<int>("move");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("nextRow");
        QTest::addColumn<int>("nextColumn");
        QTest::newRow("right") << int(maRight) << 5 << 7 << 5 << 8;
        QTest::newRow("right at the edge") << int(maRight) << 5 << 256 << 6 << 1;
        QTest::newRow("right at the corner") << int(maRight) << 65535 << 256 << 65535 << 256;
        QTest::newRow("down") << int(maDown) << 5 << 7 << 6 << 7;
        QTest::newRow("down at the edge") << int(maDown) << 65535 << 7 << 1 << 8;
        QTest::newRow("down at the corner") << int(maDown) << 65535 << 256 << 65535 << 256;
        QTest::newRow("left at the edge") << int(maLeft) << 5 << 1 << 4 << 256;
        QTest::newRow("left at the corner") << int(maLeft) << 1 << 1 << 1 << 1;
        QTest::newRow("up at the edge") << int(maUp) << 1 << 7 << 65535 << 6;
        QTest::newRow("up at the corner") << int(maUp) << 1 << 1 << 1 << 1;
        QTest::newRow("none") << int(maNone) << 5 << 7 << 5 << 7;
    }
    void cursorMovesAndWraps() {
        QFETCH(int, move);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, nextRow);
        QFETCH(int, nextColumn);
        TmxNativeExcel excel;
        excel.MoveAfterEnter = TmxMoveAfterEnter(move);
        excel.SetRow(row);
        excel.SetColumn(column);
        // The move is part of writing a cell, so the direction and the starting cell must be set
        // before this call.
        excel.WriteBlank();
        QCOMPARE(excel.Row(), nextRow);
        QCOMPARE(excel.Column(), nextColumn);
    }

    void settersKeepTheirRules() {
        TmxNativeExcel excel;
        // Values out of range are ignored, not clamped: clamping 65536 would leave the row at
        // 65535 instead of 1.
        excel.SetRow(0);
        excel.SetRow(65536);
        excel.SetColumn(257);
        excel.SetColumn(0);
        QCOMPARE(excel.Row(), 1);
        QCOMPARE(excel.Column(), 1);
        // No font has been written yet, so number 3 is refused and 0 stays.
        excel.SetActiveFont(3);
        QCOMPARE(excel.ActiveFont(), 0);
        ExportFont font;
        // Only four fonts are taken. The fifth call adds nothing, which leaves 4 * (4 + 5 + 13) =
        // 88 bytes after the first 24.
        for (int i = 0; i < 5; ++i)
            excel.WriteFont(&font);
        QCOMPARE(excel.Buffer().size(), 24 + 4 * (4 + 5 + 13));
        excel.WriteFont(nullptr);
        QCOMPARE(excel.Buffer().size(), 24 + 4 * (4 + 5 + 13));
        excel.SetActiveFont(3);
        QCOMPARE(excel.ActiveFont(), 3);

        // Changing the version drops the buffer, the fonts included, and begins again with the
        // opening records of that version. For BIFF2 these are 8 and 12 bytes long.
        excel.SetBIFF(bvBIFF2);
        QCOMPARE(excel.Buffer(),
                 hex("09 00 04 00 00 02 10 00 00 00 08 00 00 00 FF FF 00 00 00 01"));
        excel.SetBIFF(bvBIFF3);
        QCOMPARE(excel.Buffer().left(4), hex("09 02 06 00"));
        QCOMPARE(excel.Buffer().mid(10, 4), hex("00 02 0A 00"));
    }

    // Another extension is replaced, not added to, while xls in lower case is kept as given. A dot
    // in a folder's name does not count as an extension.
    void namesTheFileXls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "lista"
                              << "lista.XLS";
        QTest::newRow("other") << "lista.txt"
                               << "lista.XLS";
        QTest::newRow("lower case") << "lista.xls"
                                    << "lista.xls";
        QTest::newRow("dot in a folder") << "a.b/lista"
                                         << "a.b/lista.XLS";
    }
    void namesTheFileXls() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TmxNativeExcel excel;
        excel.SetFileName(name);
        QCOMPARE(excel.FileName(), expected);
    }

    void textsAreCutAndEncoded() {
        TmxNativeExcel excel;
        // The text length is a single byte, so 255 letters are kept. The record length is then 7 +
        // 1 + 255 = 263, or 0x0107, stored as 07 01.
        excel.WriteLabel(QString(300, u'x'));
        QCOMPARE(excel.Buffer().mid(24, 4), hex("04 00 07 01"));
        QCOMPARE(excel.Buffer().size(), 24 + 4 + 7 + 1 + 255);
        TmxNativeExcel romanian;
        // The text ends at the null character, so five letters are left, written in Windows-1250,
        // where Ş is AA and Ă is C3.
        romanian.WriteLabel(QStringLiteral("ŞTEFĂ\u0000NESCU"));
        QCOMPARE(romanian.Buffer().mid(24 + 4 + 7), hex("05 AA 54 45 46 C3"));
    }

    void afterTheEndAFileStartsAfresh() {
        TmxNativeExcel excel;
        excel.WriteBlank();
        excel.FinishFile();
        // Writing after the end discards the finished buffer and starts a new one, but the cursor
        // is not reset: this blank lands in column 2, stored as 01 00.
        excel.WriteBlank();
        QCOMPARE(excel.Buffer(),
                 beginBiff5 + dimensionsBiff5 + hex("01 00 07 00 00 00 01 00 40 00 00"));
        TmxNativeExcel twice;
        twice.FinishFile();
        // The second call changes nothing, so the file has a single end record.
        twice.FinishFile();
        QCOMPARE(twice.Buffer(), beginBiff5 + dimensionsBiff5 + endOfFile);
    }

    // Only the record code is compared. A null pointer gives the record shared by booleans and
    // errors, and a date goes out as text. The 64-bit and unsigned integers give no record at all.
    void writesAValueByItsType_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("empty") << QVariant() << hex("01 00");
        QTest::newRow("null") << QVariant::fromValue(nullptr) << hex("05 00");
        QTest::newRow("int") << QVariant(7) << hex("02 00");
        QTest::newRow("short") << QVariant::fromValue(short(7)) << hex("02 00");
        QTest::newRow("byte") << QVariant::fromValue(uchar(7)) << hex("02 00");
        QTest::newRow("double") << QVariant(7.5) << hex("03 00");
        QTest::newRow("float") << QVariant::fromValue(7.5f) << hex("03 00");
        QTest::newRow("text") << QVariant(QStringLiteral("x")) << hex("04 00");
        QTest::newRow("date") << QVariant(QDate(2001, 2, 3)) << hex("04 00");
        QTest::newRow("boolean") << QVariant(true) << hex("05 00");
        QTest::newRow("64-bit") << QVariant(qint64(7)) << QByteArray();
        QTest::newRow("unsigned") << QVariant(7u) << QByteArray();
    }
    void writesAValueByItsType() {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, record);
        TmxNativeExcel excel;
        excel.WriteValue(value);
        QCOMPARE(excel.Buffer().mid(24, 2), record);
        // A value that writes nothing must not move the cursor either, or it would leave a gap in
        // the row.
        QCOMPARE(excel.Column(), record.isEmpty() ? 1 : 2);
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included after
// it.
QTEST_GUILESS_MAIN(NativeExcel)
#include "tst_native_excel.moc"
