#include "ExportFixture.h"
#include "ProbeWriter.h"
#include "SheetReaders.h"

#include "export/core/mxExport.h"
#include "register/core/ListingSource.h"

#include <QFileInfo>
#include <QTest>

using namespace norvix::exporting;
using Person = ExportFixture::Person;

Q_DECLARE_METATYPE(SheetReader)

namespace {

QDateTime fixedMoment() {
    return QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7));
}

const QStringList captions{
    "",    "Numele si prenumele", "Tatal",   "Mama",           "Localitatea", "Adresa", "C.N.P.",
    "Sex", "Data nasterii",       "Decedat", "Data decesului", "Observatii"};

// The values a spreadsheet program must show as the register does: texts that read as numbers,
// quotes, a line break and a tab, a birth before 1900, every Romanian letter.
QList<Person> hardPersons() {
    using norvix::testing::Deceased;
    using norvix::testing::Sex;
    return {
        {1,
         QStringLiteral("ALBU IO\"N"),
         QStringLiteral("\"x\""),
         QStringLiteral("007"),
         QStringLiteral("Str. \"Morii\", 3"),
         QStringLiteral("ŞTEFĂNEŞTI"),
         QStringLiteral("0123456789012"),
         Sex::Male,
         QDate(1899, 5, 1),
         Deceased::No,
         {},
         QStringLiteral("linia 1\r\nlinia 2\tcoloana")},
        {2, QStringLiteral("BRAD ĂÂÎŞŢ ăâîşţ"), QStringLiteral("00123"), QStringLiteral("1E5"),
         QStringLiteral("_x000D_"), QStringLiteral("ŢIGĂNEŞTI"), QStringLiteral("1500301080011"),
         Sex::Female, QDate(1950, 3, 1), Deceased::Yes, QDate(2020, 2, 29),
         QStringLiteral("\"citat\"")},
        {3,
         QStringLiteral("CIOBANU ANA"),
         {},
         {},
         {},
         QStringLiteral("BRAN"),
         QStringLiteral("2750101080021"),
         Sex::Female,
         QDate(1975, 1, 1),
         Deceased::No,
         {},
         {}},
    };
}

QString dateText(QDate date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// A person's row as the register shows it, after its row number; a line break is the sheet's.
QStringList rowOf(int number, const Person& p) {
    QString remarks = p.remarks;
    remarks.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return {QString::number(number),
            p.name,
            p.father,
            p.mother,
            p.locality,
            p.address,
            p.code,
            norvix::registering::storedCode(p.sex),
            dateText(p.born),
            norvix::registering::storedCode(p.deceased.value()),
            dateText(p.died),
            remarks};
}

// The whole sheet: captions, the persons in order, an empty row and the export date.
QList<QStringList> sheetOf(const QList<Person>& persons) {
    QList<QStringList> rows{captions};
    for (int i = 0; i < persons.size(); ++i)
        rows << rowOf(i + 1, persons[i]);
    rows << QStringList(captions.size(), QString());
    QStringList created(captions.size(), QString());
    created[0] = QStringLiteral("Creat la 21.12.2026 09:05:07");
    rows << created;
    return rows;
}

// As many persons as a sheet holds with its captions and the export date, in name order, each
// code all digits with leading zeros.
QList<Person> fullSheetPersons() {
    QList<Person> persons;
    const int count = 65532;
    persons.reserve(count);
    for (int i = 1; i <= count; ++i) {
        Person p;
        p.id = i;
        p.name = QStringLiteral("PERSOANA %1 ŞŢĂÎÂ").arg(i, 5, 10, QLatin1Char('0'));
        p.father = QString::number(i % 1000).rightJustified(3, QLatin1Char('0'));
        p.mother = i % 2 ? QStringLiteral("1E5") : QStringLiteral("00123");
        p.address = QStringLiteral("Str. \"Morii\", %1").arg(i);
        p.locality = QStringLiteral("BRAŞOV");
        p.code = QString::number(i).rightJustified(13, QLatin1Char('0'));
        p.sex = i % 2 ? norvix::testing::Sex::Male : norvix::testing::Sex::Female;
        p.born = QDate(1890, 1, 1).addDays(i);
        if (i % 5 == 0) {
            p.deceased = norvix::testing::Deceased::Yes;
            p.died = QDate(2020, 1, 1).addDays(i % 365);
        }
        if (i % 7 == 0)
            p.remarks = QStringLiteral("linia 1\r\nlinia 2");
        persons << p;
    }
    return persons;
}

// The register's listing of `fixture` exported as the register's window does, to `name`.
QString exportSheet(const ExportFixture& fixture, const QString& name) {
    const auto listing = fixture.listing();
    ListingSource source(*listing);
    TmxCustomExport exporter;
    applyRegisterSettings(exporter);
    exporter.Clock = fixedMoment;
    exportToFile(exporter, source, xtExcel, fixture.file(name));
    return exporter.RunExport();
}

void compareSheets(const QList<QStringList>& read, const QList<QStringList>& expected) {
    for (qsizetype row = 0; row < std::min(read.size(), expected.size()); ++row) {
        if (read[row] != expected[row]) {
            qWarning("row %d differs", int(row));
            QCOMPARE(read[row], expected[row]);
        }
    }
    QCOMPARE(read.size(), expected.size());
}

} // namespace

class ExcelReaders : public QObject {
    Q_OBJECT

    std::unique_ptr<ExportFixture> hard_;
    std::unique_ptr<ExportFixture> empty_;
    std::unique_ptr<ExportFixture> full_;
    QString hardSheet_;
    QString emptySheet_;
    QString fullSheet_;

private slots:
    void initTestCase() {
        hard_ = std::make_unique<ExportFixture>(hardPersons());
        hardSheet_ = exportSheet(*hard_, QStringLiteral("greu"));
        empty_ = std::make_unique<ExportFixture>(QList<Person>{});
        emptySheet_ = exportSheet(*empty_, QStringLiteral("gol"));
        full_ = std::make_unique<ExportFixture>(QList<Person>{});
        // In one write: statements one by one would take minutes.
        QList<norvix::testing::RawPerson> raw;
        for (const Person& p : fullSheetPersons())
            raw << norvix::testing::RawPerson(p);
        full_->addRaw(raw);
        fullSheet_ = exportSheet(*full_, QStringLiteral("plin"));
        QVERIFY(!hardSheet_.isEmpty());
        QVERIFY(!emptySheet_.isEmpty());
        QVERIFY(!fullSheet_.isEmpty());
        // So large that the container lists its allocation table in sectors of its own.
        QVERIFY(QFileInfo(fullSheet_).size() > 109 * 128 * 512);
    }

    // The hard values, and a register without persons, whose workbook is shorter than the
    // container's small streams.
    void readsTheSheetCellForCell_data() {
        QTest::addColumn<SheetReader>("reader");
        QTest::addColumn<bool>("empty");
        for (const bool empty : {false, true}) {
            const char* sheet = empty ? "no person" : "hard values";
            QTest::addRow("%s, LibreOffice", sheet) << SheetReader::LibreOffice << empty;
            QTest::addRow("%s, Gnumeric", sheet) << SheetReader::Gnumeric << empty;
            QTest::addRow("%s, xlrd", sheet) << SheetReader::Xlrd << empty;
        }
    }
    void readsTheSheetCellForCell() {
        QFETCH(SheetReader, reader);
        QFETCH(bool, empty);
        const SheetRead read = readSheet(reader, empty ? emptySheet_ : hardSheet_);
        QVERIFY2(read.ok(), qPrintable(read.error));
        compareSheets(read.rows, sheetOf(empty ? QList<Person>{} : hardPersons()));
    }

    // Every row of the fullest sheet the export writes.
    void readsAFullSheetWhole_data() {
        QTest::addColumn<SheetReader>("reader");
        QTest::newRow("LibreOffice") << SheetReader::LibreOffice;
        QTest::newRow("Gnumeric") << SheetReader::Gnumeric;
        QTest::newRow("xlrd") << SheetReader::Xlrd;
    }
    void readsAFullSheetWhole() {
        QFETCH(SheetReader, reader);
        const SheetRead read = readSheet(reader, fullSheet_);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.rows.size(), 65535);
        compareSheets(read.rows, sheetOf(fullSheetPersons()));
    }

    // Only the row numbers are number cells: every value of the register is a text cell, the
    // empty ones blank.
    void onlyRowNumbersAreNumbers() {
        QString error;
        const QJsonObject read = readSheetWithXlrd(hardSheet_, false, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QList<QStringList> types = textRows(read, "types");
        const QList<QStringList> rows = textRows(read);
        QCOMPARE(types.size(), 6);
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(types[row].value(0), QStringLiteral("2"));
            for (int column = 1; column < types[row].size(); ++column)
                QCOMPARE(types[row][column],
                         rows[row][column].isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        }
    }
};

QTEST_GUILESS_MAIN(ExcelReaders)
#include "tst_excel_readers.moc"
