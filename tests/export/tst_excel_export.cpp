#include "ExportFixture.h"
#include "FileContent.h"
#include "LibreOffice.h"
#include "MemorySource.h"
#include "ProbeWriter.h"

#include "export/core/ExcelWriter.h"
#include "export/core/mxExport.h"
#include "platform/CodePage.h"
#include "register/core/ListingSource.h"

#include <bit>

#include <QDir>
#include <QTest>
#include <QtEndian>

using namespace norvix::exporting;

namespace {

// The records of a sheet, written out independently of the writer.
class Sheet {
public:
    Sheet& record(quint16 type, const QByteArray& data) {
        put16(type);
        put16(quint16(data.size()));
        bytes_ += data;
        return *this;
    }
    // A cell of the register's export: row and column from 1, font 0 to 2, alignment bits,
    // borders all round for the table's cells.
    Sheet& cell(quint16 type, int row, int column, int font, int alignment, bool borders,
                const QByteArray& value) {
        QByteArray data;
        data += le16(quint16(row - 1));
        data += le16(quint16(column - 1));
        data += char(0x40);
        data += char(font << 6);
        data += char(alignment | (borders ? 0x78 : 0));
        return record(type, data + value);
    }
    Sheet& text(int row, int column, int font, int alignment, bool borders, const QString& s) {
        const QByteArray bytes = norvix::codepage::encode(s);
        return cell(0x0004, row, column, font, alignment, borders, char(bytes.size()) + bytes);
    }
    Sheet& number(int row, int column, int alignment, double value) {
        QByteArray data(8, '\0');
        qToLittleEndian(value, data.data());
        return cell(0x0003, row, column, 2, alignment, true, data);
    }
    Sheet& integer(int row, int column, quint16 value) {
        return cell(0x0002, row, column, 2, 0, true, le16(value));
    }
    const QByteArray& bytes() const { return bytes_; }

    static QByteArray le16(quint16 value) {
        QByteArray data(2, '\0');
        qToLittleEndian(value, data.data());
        return data;
    }
    static QByteArray le64(double value) {
        QByteArray data(8, '\0');
        qToLittleEndian(value, data.data());
        return data;
    }

private:
    void put16(quint16 value) { bytes_ += le16(value); }
    QByteArray bytes_;
};

QDateTime fixedMoment() {
    return QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7));
}

constexpr int left = 1;
constexpr int centre = 2;

// Many persons, cheaply: the same texts in every row.
class ManyPersons : public MemorySource {
public:
    explicit ManyPersons(int count) {
        columns = {{QStringLiteral("Nume"), Kind::Text, 10, 1, true}};
        count_ = count;
    }
    int CountRecords() override { return count_; }
    void FirstRecord() override { read_ = 0; }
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

class ExcelExport : public QObject {
    Q_OBJECT

private slots:
    void writesTheRegistersSheet() {
        ExportFixture fixture;
        const auto listing = fixture.listing();
        ListingSource source(*listing);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.Clock = fixedMoment;
        exportToFile(exporter, source, xtExcel, fixture.file(QStringLiteral("lista.txt")));
        const QString written = exporter.RunExport();
        QCOMPARE(written, fixture.file(QStringLiteral("lista.XLS")));

        QByteArray font;
        font += Sheet::le16(160) + Sheet::le16(0) + char(13) + QByteArray("MS Sans Serif");
        QByteArray bold = Sheet::le16(160) + Sheet::le16(1) + char(13) + "MS Sans Serif";
        Sheet sheet;
        sheet.record(0x0809, QByteArray::fromHex("000210000000"))
            .record(0x0042, Sheet::le16(1250))
            .record(0x0200, QByteArray::fromHex("0000FFFF000000010000"))
            .record(0x0031, font)
            .record(0x0031, bold)
            .record(0x0031, font)
            .record(0x0015, QByteArray("\x02&P", 3))
            .record(0x0026, Sheet::le64(0.3))
            .record(0x0029, Sheet::le64(0.3))
            .record(0x0028, Sheet::le64(0.3))
            .record(0x0027, Sheet::le64(0.3))
            .cell(0x0001, 1, 1, 1, 0, false, {});
        const char* captions[] = {"Numele si prenumele",
                                  "Tatal",
                                  "Mama",
                                  "Localitatea",
                                  "Adresa",
                                  "C.N.P.",
                                  "Sex",
                                  "Data nasterii",
                                  "Decedat",
                                  "Data decesului",
                                  "Observatii"};
        const int aligned[] = {left,   left,   left,   left,   left, centre,
                               centre, centre, centre, centre, left};
        for (int i = 0; i < 11; ++i)
            sheet.text(1, i + 2, 1, aligned[i], true, QLatin1String(captions[i]));
        const auto person = [&](int row, const QStringList& texts) {
            sheet.integer(row, 1, quint16(row - 1));
            for (int i = 0; i < 11; ++i) {
                if (i == 5)
                    sheet.number(row, i + 2, aligned[i], texts[i].toDouble());
                else
                    sheet.text(row, i + 2, 2, aligned[i], true, texts[i]);
            }
        };
        person(2, {"ANDREI ŢIPLEA", "", "", "ÎNTORSURA", "Nr. 12, ap. 4", "2750101080021", "F",
                   "01.01.1975", "DA", "04.03.2020", ""});
        person(3, {"POP ANA", "ION", "ANA", "BRAN", "", "007", "F", "31.12.2001", "NU", "",
                   "<b>&amp;</b>"});
        person(4, {"ŞTEFĂNESCU ION", "VASILE", "MARIA", "BRAN", "Str. Morii 3", "1830517080012",
                   "B", "17.05.1983", "NU", "", "vecin, \"Nea Ion\""});
        sheet.text(6, 1, 0, 0, false, QStringLiteral("Creat la 21.12.2026 09:05:07"))
            .record(0x000A, {});
        QCOMPARE(readFile(written), sheet.bytes());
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
        const QStringList lines = QString::fromUtf8(csv.bytes).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0).trimmed(),
                 QStringLiteral(",Numele si prenumele,Tatal,Mama,Localitatea,Adresa,C.N.P.,Sex,"
                                "Data nasterii,Decedat,Data decesului,Observatii"));
        QCOMPARE(lines.value(1).trimmed(),
                 QStringLiteral("1,ANDREI ŢIPLEA,,,ÎNTORSURA,\"Nr. 12, ap. 4\",2750101080021,F,"
                                "01.01.1975,DA,04.03.2020,"));
        QCOMPARE(lines.value(2).trimmed(),
                 QStringLiteral("2,POP ANA,ION,ANA,BRAN,,7,F,31.12.2001,NU,,<b>&amp;</b>"));
        QCOMPARE(lines.value(3).trimmed(),
                 QStringLiteral("3,ŞTEFĂNESCU ION,VASILE,MARIA,BRAN,Str. Morii 3,1830517080012,"
                                "B,17.05.1983,NU,,\"vecin, \"\"Nea Ion\"\"\""));
        QVERIFY(lines.value(5).startsWith(QStringLiteral("Creat la ")));
    }

    void cellTextsBecomeValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("leading zeros") << "007" << QVariant(7.0);
        QTest::newRow("decimal") << "12.5" << QVariant(12.5);
        QTest::newRow("exponent") << "1.5e3" << QVariant(1500.0);
        QTest::newRow("leading spaces") << "  -4" << QVariant(-4.0);
        QTest::newRow("hexadecimal") << "$1F" << QVariant(31);
        QTest::newRow("eight hexadecimal digits") << "$FFFFFFFF" << QVariant(-1);
        QTest::newRow("empty") << "" << QVariant(QString());
        QTest::newRow("space after") << "12 " << QVariant(QStringLiteral("12 "));
        QTest::newRow("comma") << "1,5" << QVariant(QStringLiteral("1,5"));
        QTest::newRow("date") << "01.02.1983" << QVariant(QStringLiteral("01.02.1983"));
        QTest::newRow("dollar alone") << "$" << QVariant(QStringLiteral("$"));
        QTest::newRow("personal numeric code") << "1830517080012" << QVariant(1830517080012.0);
        QTest::newRow("fifteen digits") << "999999999999999" << QVariant(999999999999999.0);
        QTest::newRow("sixteen digits") << "1234567890123456" << QVariant(1234567890123456.0);
        QTest::newRow("plus sign") << "+12" << QVariant(12.0);
        QTest::newRow("sign alone") << "-" << QVariant(QStringLiteral("-"));
    }
    void cellTextsBecomeValues() {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        const QVariant got = ExcelWriter::cellValue(text);
        QCOMPARE(got.typeId(), value.typeId());
        QCOMPARE(got, value);
    }

    // Whole numbers are read on a short way; the number cell gets the very double, sign of
    // a zero included, that the general reading of the text gives.
    void wholeNumbersAreTheDoublesOfTheirText() {
        for (const QString text :
             {"0", "-0", "  +0", "007", "-42", "1830517080012", "999999999999999",
              "-999999999999999", "9007199254740993", "12345678901234567890"}) {
            const QVariant got = ExcelWriter::cellValue(text);
            QCOMPARE(got.typeId(), QMetaType::Double);
            QCOMPARE(std::bit_cast<quint64>(got.toDouble()),
                     std::bit_cast<quint64>(text.trimmed().toDouble()));
        }
    }

    void cellsAsTextStayText() {
        QTemporaryDir dir;
        MemorySource source;
        source.columns = {{QStringLiteral("Cod"), RowSource::FieldKind::Text, 3, 0, true}};
        source.rows = {{QStringLiteral("007")}};
        TmxCustomExport exporter;
        exporter.Options = xoRowNumbers;
        exporter.EXCEL.Options = reCellsAsText;
        exportToFile(exporter, source, xtExcel, dir.filePath(QStringLiteral("t")));
        const QByteArray bytes = readFile(exporter.RunExport());
        // The last cells before the end of file: the row number and the code, both text.
        QVERIFY(bytes.endsWith(QByteArray::fromHex("040009000100000040800001"
                                                   "31"
                                                   "04000B000100010040800003"
                                                   "303037"
                                                   "0A000000")));
    }

    void refusesAListLongerThanASheet() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("lista.XLS"));
        writeFile(target, "earlier");
        // Header row, persons, a free row and the export date: 65,535 rows fit.
        ManyPersons fits(65532);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exportToFile(exporter, fits, xtExcel, target);
        QCOMPARE(exporter.RunExport(), target);
        QVERIFY(readFile(target).size() > 65532 * 20);

        writeFile(target, "earlier");
        ManyPersons tooMany(65533);
        exporter.setSource(&tooMany);
        try {
            exporter.RunExport();
            QFAIL("the list was not refused");
        } catch (const ExportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("65535")),
                     qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("Comma-Separated Text")));
        }
        QCOMPARE(readFile(target), QByteArray("earlier"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"lista.XLS"});
    }

    void headerLinesThatOverflowAreRefused() {
        QTemporaryDir dir;
        ManyPersons persons(65530);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.OnGetHeader = [](quint32, QString& header) {
            header = "a\r\nb\r\nc";
        };
        exportToFile(exporter, persons, xtExcel, dir.filePath(QStringLiteral("lista")));
        QVERIFY_THROWS_EXCEPTION(ExportError, exporter.RunExport());
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(ExcelExport)
#include "tst_excel_export.moc"
