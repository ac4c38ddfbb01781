/*
 * Exports the register fixture as fixed-width text, CSV and tab-separated text, and checks each
 * result both against stored bytes and by its structure. The captions and persons tables hold the
 * expected values; the CSV test compares them with what two independent readers get from the file.
 * The other tests change the exporter's options, callbacks or filter before the export and look at
 * the lines that come out. Exporter settings stay in place between exports of one fixture, so the
 * order of steps within a test matters.
 */
#include "FileContent.h"
#include "LibreOffice.h"
#include "ReadBack.h"
#include "RegisterExportFixture.h"

#include "register/core/ListingSource.h"

#include <QTest>

using namespace norvix::exporting;

namespace {

// These must stay in the order of the listing's columns, as must the fields of each person: the
// CSV and tab tests join or compare them by position.
const QStringList captions = {
    "Numele si prenumele", "Tatal",   "Mama",           "Localitatea", "Adresa", "C.N.P.", "Sex",
    "Data nasterii",       "Decedat", "Data decesului", "Observatii"};

// The register's texts of the fixture, in the listing's order (by name, Ş after S).
const QList<QStringList> persons = {
    {"DUMITRU PETRE", "VASILE", "ANA", QStringLiteral("IAŞI"), "", "1401224220055", "B",
     "24.12.1940", "DA", "29.02.2020", "<b>vezi</b> & \"nota\""},
    {"IONESCU VASILE", "PETRE", "IOANA", "SIBIU", "", "1700615320033", "B", "15.06.1970", "NU", "",
     "zis \"Lica\""},
    {"MARIN ELENA", "DAN", "RODICA", "ARAD", "Nr. 7", "2651130020044", "F", "30.11.1965", "NU", "",
     "rand unu\r\nrand doi"},
    {"POPESCU ANA", "ION", "ELENA", "CLUJ", "Bd. Eroilor 2", "2900101120022", "F", "01.01.1990",
     "NU", "", "mutata, Cluj"},
    {QStringLiteral("ŞTEFĂNESCU ŢICU"), "GHEORGHE", "MARIA", QStringLiteral("BRAŞOV"),
     QStringLiteral("Str. Lungă 5"), "1850312080011", "B", "12.03.1985", "NU", "", ""},
};

} // namespace

class TestTextExport : public QObject {
    Q_OBJECT

private slots:
    void registerTxt() {
        RegisterExportFixture fixture;
        const QString path = fixture.exportTo(xtTXT);
        QVERIFY(path.endsWith(".TXT"));
        QCOMPARE(readFile(path), expectedTextBytes("register.txt"));

        // The shape the clerk reads: the row-number column one digit wide, each column at
        // least as wide as its caption, dashes as long as a row when every value fits its
        // column, one line per person.
        const QStringList lines = textFileLines(path);
        // Captions, dashes, five persons, dashes and the creation line.
        QCOMPARE(lines.size(), 1 + 1 + 5 + 1 + 1);
        QVERIFY(lines[0].startsWith("  Numele si prenumele "));
        // "Sex" (1), "Decedat" (2) and the dates (10) are wider than their columns.
        QVERIFY(lines[0].contains(QString(5, u' ') + "C.N.P." + QString(4, u' ') +
                                  "Sex Data nasterii Decedat Data decesului Observatii"));
        // The last four numbers are what the captions add to columns narrower than they are: Sex 3
        // - 1 = 2, Data nasterii 13 - 10 = 3, Decedat 7 - 2 = 5, Data decesului 14 - 10 = 4. The
        // whole width is 444.
        const int width = 429 + 1 + 2 + 3 + 5 + 4;
        QCOMPARE(lines[1], QString(width, u'-'));
        QCOMPARE(lines[0].size(), width);
        QCOMPARE(lines[2].size(), width);
        QVERIFY(lines[2].startsWith("1 DUMITRU PETRE "));
        // Where the C.N.P. column starts: the row number and its blank take 2, then come five
        // columns, each followed by one blank, which gives 189.
        const int codeAt = 2 + 50 + 1 + 24 + 1 + 24 + 1 + 24 + 1 + 60 + 1;
        // The values after the code are centred in the widened columns, and an odd blank goes to
        // the left. The date of 10 characters in 13 gets two blanks before it and one after; DA in
        // 7 gets three and two. One more blank parts the columns, so five blanks stand between the
        // date and DA.
        QCOMPARE(lines[2].mid(codeAt, 13 + 1 + 3 + 1 + 13 + 1 + 7 + 1 + 14),
                 QStringLiteral("1401224220055  B    24.12.1940     DA     29.02.2020  "));
        QCOMPARE(lines[0].indexOf("Sex"), codeAt + 13 + 1);
        // A remark's line break is a blank: the row stays one line.
        QVERIFY(lines[4].startsWith("3 MARIN ELENA "));
        QVERIFY(lines[4].contains(" rand unu rand doi "));
        QCOMPARE(lines[4].size(), width);
        QCOMPARE(lines[7], QString(width, u'-'));
        QCOMPARE(lines[8], QStringLiteral("Creat la 17.05.2024 14:03:09"));
        // The name is encoded in the same way as the file before the search, which shows that Ş, Ţ
        // and Ă are kept and not replaced.
        QVERIFY(readFile(path).contains(textFileBytes(QStringLiteral("ŞTEFĂNESCU ŢICU"))));
    }

    // The dash lines have one length when the number after the last row has a digit more.
    void dashLinesOfOneLength() {
        QList<ExportFixture::Person> persons;
        // Nine is the largest count with one digit. A counter that has moved on to 10 after the
        // last row would make the lower dashes one longer if their length were taken from it.
        for (int i = 1; i <= 9; ++i)
            persons.append({i,
                            QStringLiteral("POP %1").arg(i),
                            {},
                            {},
                            {},
                            QStringLiteral("BRAN"),
                            QStringLiteral("1850312080011"),
                            ExportFixture::Sex::Male,
                            QDate(1985, 3, 12),
                            ExportFixture::Deceased::No,
                            {},
                            {}});
        ExportFixture table(persons);
        // The source is built on the listing and the exporter is given the source's address, so
        // they are declared in this order and destroyed in the reverse one.
        const auto listing = table.listing();
        norvix::exporting::ListingSource source(*listing);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.setSource(&source);
        exporter.SetExportType(xtTXT);
        exporter.ExportStyle = xsFile;
        exporter.FileName = table.file(QStringLiteral("lista"));
        const QStringList lines = textFileLines(exporter.RunExport());
        QCOMPARE(lines.size(), 1 + 1 + 9 + 1 + 1);
        QCOMPARE(lines[1], lines[11]);
        QCOMPARE(lines[1].size(), lines[2].size());
    }

    void registerCsv() {
        RegisterExportFixture fixture;
        const QString path = fixture.exportTo(xtCSV);
        QVERIFY(path.endsWith(".CSV"));
        const QByteArray bytes = readFile(path);
        QCOMPARE(bytes, expectedTextBytes("register.csv"));
        QVERIFY(
            bytes.startsWith(",\"Numele si prenumele\",Tatal,Mama,Localitatea,Adresa,C.N.P.,"
                             "Sex,\"Data nasterii\",Decedat,\"Data decesului\",Observatii\r\n"));

        // The row-number column has an empty caption, so the first field of the first row is
        // empty. Comparing the full list also shows that the CSV holds no header, footer or
        // creation line.
        QList<QStringList> rows = {QStringList{""} + captions};
        for (int i = 0; i < persons.size(); ++i)
            rows << QStringList{QString::number(i + 1)} + persons[i];
        QCOMPARE(rowsOf(readBack("csv", path, {textFileCodec()})), rows);

        // The second reader is a spreadsheet that loads the file and writes it out again. In the
        // filter options 44 is the comma, 34 the double quote, and the third value the character
        // set of the file.
        const auto calc = norvix::testing::convertWithLibreOffice(
            path, norvix::testing::csvFilter(),
            QStringLiteral("CSV:44,34,%1").arg(norvix::testing::textFileEncoding()));
        QVERIFY2(calc.ok(), qPrintable(calc.error));
        const QString utf8 = QStringLiteral("/read-back.csv");
        writeFile(fixture.folder() + utf8, calc.bytes);
        QList<QStringList> read = rowsOf(readBack("csv", fixture.folder() + utf8));
        // The counts are compared first, because the loop below indexes read by the rows expected.
        QCOMPARE(read.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            QStringList row = rows[i];
            row.replaceInStrings("\r\n", "\n"); // the suite keeps a line break as LF
            QCOMPARE(read[i], row);
        }
    }

    void registerTab() {
        RegisterExportFixture fixture;
        const QString path = fixture.exportTo(xtTAB);
        QVERIFY(path.endsWith(".TXT"));
        QCOMPARE(readFile(path), expectedTextBytes("register.tab"));
        const QStringList lines = textFileLines(path);
        // Captions with a blank inside, such as Data nasterii, stay bare here, while the CSV puts
        // them in quotes.
        QCOMPARE(lines.first(), "\t" + captions.join(u'\t'));
        // A value with a double quote in double quotes, its quotes doubled.
        QStringList first = persons[0];
        first.last() = QStringLiteral("\"<b>vezi</b> & \"\"nota\"\"\"");
        QCOMPARE(lines[1], "1\t" + first.join(u'\t'));
        QCOMPARE(lines.last(), QStringLiteral("Creat la 17.05.2024 14:03:09"));
    }

    // The parts each format writes around the rows.
    void documentParts_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("top");
        QTest::addColumn<QStringList>("bottom");
        const QString date = QStringLiteral("Creat la 17.05.2024 14:03:09");
        QTest::newRow("TXT") << int(xtTXT) << QStringList{"ANTET", "  Numele", "-"}
                             << QStringList{"-", "SUBSOL", date};
        // The header and footer callbacks are set for this format too, yet the captions come first
        // and the fifth person last.
        QTest::newRow("CSV") << int(xtCSV) << QStringList{",\"Numele"} << QStringList{"5,"};
        QTest::newRow("TAB") << int(xtTAB) << QStringList{"ANTET", "\tNumele"}
                             << QStringList{"5\t", "SUBSOL", date};
    }

    void documentParts() {
        QFETCH(int, type);
        QFETCH(QStringList, top);
        QFETCH(QStringList, bottom);
        RegisterExportFixture fixture;
        // A failed QCOMPARE returns from the lambda alone; the test is marked as failed but the
        // export goes on.
        fixture.exporter().OnGetHeader = [](quint32 count, QString& header) {
            QCOMPARE(count, 5u);
            // The closing line break must not produce an empty line: the captions are expected
            // right after ANTET.
            header = QStringLiteral("ANTET\r\n");
        };
        fixture.exporter().OnGetFooter = [](quint32, QString& footer) {
            footer = QStringLiteral("SUBSOL");
        };
        const QStringList lines = textFileLines(fixture.exportTo(TmxExportType(type)));
        for (int i = 0; i < top.size(); ++i)
            QVERIFY2(lines[i].startsWith(top[i]), qPrintable(lines[i]));
        for (int i = 0; i < bottom.size(); ++i) {
            const QString& line = lines[lines.size() - bottom.size() + i];
            QVERIFY2(line.startsWith(bottom[i]), qPrintable(line));
        }
    }

    void emptyListAndOptions() {
        RegisterExportFixture fixture;
        fixture.exporter().Options &= ~TmxExportOptionSet(xoRowNumbers);
        // One caption is given for many columns: the first becomes empty and the later ones keep
        // the source's text, as Tatal shows. The comma after the empty field must still be
        // written.
        fixture.exporter().Captions = QStringList{""}; // an empty first field
        QStringList csv = textFileLines(fixture.exportTo(xtCSV));
        QVERIFY2(csv[0].startsWith(",Tatal,"), qPrintable(csv[0]));
        QVERIFY2(csv[1].startsWith("\"DUMITRU PETRE\",VASILE,"), qPrintable(csv[1]));

        // Row numbers and the first caption are still off from the CSV export above. Without
        // alignments C.N.P. stands at the left of its 13 characters: 7 blanks of filling and one
        // between the columns make the 8.
        fixture.exporter().Options &= ~TmxExportOptionSet(xoUseAlignments);
        const QStringList txt = textFileLines(fixture.exportTo(xtTXT));
        QVERIFY2(txt[0].contains(" C.N.P." + QString(8, u' ') + "Sex "), qPrintable(txt[0]));
    }

    void emptyList() {
        RegisterExportFixture fixture;
        // No person has this name, so the listing is empty. Captions and both dash lines are still
        // written, and the number column keeps its one digit.
        fixture.filter(QStringLiteral("(NUMEP='NIMENI')"));
        const QStringList lines = textFileLines(fixture.exportTo(xtTXT));
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("  Numele si prenumele"));
        QCOMPARE(lines[1], QString(lines[0].size(), u'-'));
        QCOMPARE(lines[2], lines[1]);
        QVERIFY(lines[3].startsWith("Creat la "));
    }
};

QTEST_GUILESS_MAIN(TestTextExport)
#include "tst_textexport.moc"
