/*
 * Runs the check and stats commands of norvix-cli on small register tables built inside each test,
 * and judges them by exit code, output lines and error text. Exit code 0 stands for a run with
 * nothing to report, 1 for findings or a failed operation, 2 for a wrong command line. Expected
 * tables are written out by hand, so a change in wording, column order or grouping shows up here.
 * Rows go into the table before the command is started, since the command sees only what is in the
 * folder.
 */
#include "CliRunner.h"
#include "FileContent.h"
#include "PersonTables.h"

#include "platform/DateFormat.h"

#include <QDir>
#include <QImage>
#include <QProcessEnvironment>
#include <QTest>

using norvix::testing::PersonTable;
using norvix::testing::RawPerson;
using norvix::testing::Sex;

namespace {

// Starts from ordinaryPerson and replaces only locality, sex and birth date. The code is not
// adapted to them, so a test that cares about the code must set it itself.
RawPerson person(qlonglong idom, const QString& locality, Sex sex, QDate born) {
    RawPerson p{norvix::testing::ordinaryPerson(idom)};
    p.locality = locality;
    p.sex = sex;
    p.born = born;
    return p;
}

// The counter file lies beside the table. The callers give it one more than the highest identifier
// in the table: 1 when only person 0 exists, 2 after person 1 is added.
void writeCounter(const PersonTable& table, const QByteArray& value) {
    writeFile(table.folder() + QStringLiteral("/Norvix.ini"), "[INDEX]\r\nIDOM=" + value + "\r\n");
}

} // namespace

class TestCliAudit : public QObject {
    Q_OBJECT

private slots:
    void checkExitsWithWhatItFound() {
        PersonTable table;
        RawPerson p = person(0, QStringLiteral("BRAN"), Sex::Male, QDate(1980, 1, 1));
        // The last digit is the check digit. With the weights 279146358279 the first twelve give 2
        // + 56 + 4 + 3 = 65, and 65 mod 11 is 10, which is written as 1.
        p.code = QStringLiteral("1800101000001");
        table.addRaw(p);
        writeCounter(table, "1");
        const CliResult clean = runCli({QStringLiteral("check"), table.folder()});
        QVERIFY2(clean.exitCode == 0, qPrintable(describe(clean)));
        // With no findings the output begins with the empty line that otherwise separates them
        // from the total.
        QCOMPARE(clean.outLines().first(), QString());
        QCOMPARE(clean.outLines().last(), u"total\t0"_qs);

        // The same person is reused with a new identifier, name and code. The code now ends in 2
        // where the check digit must be 1, so exactly one finding is expected.
        p.id = 1;
        p.name = QStringLiteral("POPESCU VASILE");
        p.code = QStringLiteral("1800101000002");
        table.addRaw(p);
        writeCounter(table, "2");
        const CliResult found = runCli({QStringLiteral("check"), table.folder()});
        QVERIFY2(found.exitCode == 1, qPrintable(describe(found)));
        QCOMPARE(found.outLines().first(),
                 u"1\tPOPESCU VASILE\tCNP incorect\tCNP=1800101000002"_qs);
        QCOMPARE(found.outLines().last(), u"total\t1"_qs);
        // Findings belong to the output. The error text stays empty although the exit code is 1,
        // which tells them apart from a failed run.
        QCOMPARE(found.errText(), QString());
    }

    void wrongCommandLines_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("check without folder") << QStringList{u"check"_qs};
        QTest::newRow("check with two") << QStringList{u"check"_qs, u"a"_qs, u"b"_qs};
        QTest::newRow("stats without folder") << QStringList{u"stats"_qs};
        // The date has the right form, but February has no 31st day, so it must be refused as a
        // usage error and not moved into March.
        QTest::newRow("stats, date")
            << QStringList{u"stats"_qs, u"."_qs, u"--at"_qs, u"31.02.2020"_qs};
        QTest::newRow("stats, --png alone") << QStringList{u"stats"_qs, u"."_qs, u"--png"_qs};
        QTest::newRow("stats, unknown") << QStringList{u"stats"_qs, u"."_qs, u"--all"_qs};
    }
    void wrongCommandLines() {
        QFETCH(QStringList, args);
        const CliResult run = runCli(args);
        QVERIFY2(run.exitCode == 2, qPrintable(describe(run)));
        // The usage text must be that of the command that was called, so each row has to begin
        // with its command word.
        QVERIFY(run.errText().contains(QStringLiteral("usage: norvix-cli ") + args.first()));
    }

    // An empty folder is a correct command line with nothing to read: exit code 1 with a message,
    // not the 2 of a usage error.
    void missingTableIsAFailure() {
        QTemporaryDir empty;
        for (const QString& command : {u"check"_qs, u"stats"_qs}) {
            const CliResult run = runCli({command, empty.path()});
            QVERIFY2(run.exitCode == 1, qPrintable(describe(run)));
            QVERIFY(!run.errText().isEmpty());
        }
    }

    // The whole table for a register that one can count by hand, then the pyramid.
    void statsOnADate() {
        PersonTable table;
        const QDate at(2026, 6, 15);
        // Born on the very day of the statistics: age 0, counted in the group 0-4.
        table.addRaw(person(1, u"BRAN"_qs, Sex::Male, at));
        // Born one day after it, so not counted at all. This is why the heading says 4 although
        // five persons are stored.
        table.addRaw(person(2, u"BRAN"_qs, Sex::Female, at.addDays(1)));
        // Turns 85 on the day itself, which is the lowest age of the open group 85+.
        table.addRaw(person(3, u"BRAN"_qs, Sex::Female, at.addYears(-85)));
        // Born 16.06.1941 and so still 84 on 15.06.2026: 84 / 5 = 16, the group 80-84.
        table.addRaw(person(4, u"ŞIRNEA"_qs, Sex::Male, at.addYears(-85).addDays(1)));
        // Has no locality and must appear under the heading for that. The age is 26, and 26 / 5 =
        // 5 gives the group 25-29.
        table.addRaw(person(5, QString(), Sex::Female, QDate(2000, 1, 1)));
        QTemporaryDir out;
        const QString png = out.filePath(QStringLiteral("piramida.png"));
        const CliResult run =
            runCli({QStringLiteral("stats"), table.folder(), QStringLiteral("--at"),
                    norvix::platform::dates::toText(at), QStringLiteral("--png"), png});
        QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));

        QStringList expected{u"Populația la 15.06.2026\t4"_qs, QString(),
                             u"Localitatea\tVârsta\tBărbați\tFemei\tTotal"_qs};
        // Appends the lines expected for one locality: 18 age groups and a total. The caller lists
        // only the groups that hold someone, as number and counts; the others are expected as
        // zeros.
        const auto block = [&](const QString& locality, const QList<std::pair<int, QString>>& cells,
                               const QString& total) {
            for (int group = 0; group < 18; ++group) {
                // Group 16 gives 80-84 from 16 * 5 and 16 * 5 + 4, while the last group, 17, has
                // no upper end.
                const QString label =
                    group == 17 ? u"85+"_qs
                                : QStringLiteral("%1-%2").arg(group * 5).arg(group * 5 + 4);
                QString counts = u"0\t0\t0"_qs;
                for (const auto& [g, c] : cells)
                    if (g == group)
                        counts = c;
                expected << locality + u'\t' + label + u'\t' + counts;
            }
            expected << locality + u"\tTotal\t"_qs + total;
        };
        // Persons without a locality come first, then the localities in order, and the sum over
        // them last.
        block(u"(fără localitate)"_qs, {{5, u"0\t1\t1"_qs}}, u"0\t1\t1"_qs);
        block(u"BRAN"_qs, {{0, u"1\t0\t1"_qs}, {17, u"0\t1\t1"_qs}}, u"1\t1\t2"_qs);
        block(u"ŞIRNEA"_qs, {{16, u"1\t0\t1"_qs}}, u"1\t0\t1"_qs);
        // Adds up the three blocks above: two men and two women, the same 4 as in the heading.
        block(u"Total"_qs,
              {{0, u"1\t0\t1"_qs}, {5, u"0\t1\t1"_qs}, {16, u"1\t0\t1"_qs}, {17, u"0\t1\t1"_qs}},
              u"2\t2\t4"_qs);
        QCOMPARE(run.outLines(), expected);

        QImage picture;
        // Decoding the file shows that it is a complete PNG, which a test for its mere existence
        // would not.
        QVERIFY(picture.load(png, "PNG"));
        QCOMPARE(picture.size(), QSize(1200, 900));
    }

    // The table is in order and only the picture's folder is missing, so the failure must name the
    // picture.
    void unwritablePictureIsAFailure() {
        PersonTable table;
        table.addRaw(person(1, u"BRAN"_qs, Sex::Male, QDate(1980, 1, 1)));
        const CliResult run =
            runCli({QStringLiteral("stats"), table.folder(), QStringLiteral("--png"),
                    table.folder() + QStringLiteral("/no/such/folder/p.png")});
        QVERIFY2(run.exitCode == 1, qPrintable(describe(run)));
        QVERIFY(run.errText().contains(QStringLiteral("p.png")));
    }

    // On a full disk the picture is a failure that says so, and an earlier picture stays.
    void pictureOnAFullDisk() {
        PersonTable table;
        table.addRaw(person(1, u"BRAN"_qs, Sex::Male, QDate(1980, 1, 1)));
        // Only this subfolder is declared full, so the table one level up is not affected.
        const QString full = table.folder() + QStringLiteral("/Plin");
        QVERIFY(QDir().mkpath(full));
        const QString png = full + QStringLiteral("/p.png");
        // The content need not be a picture: it only has to be recognised byte for byte after the
        // failed run.
        writeFile(png, "earlier");
        QProcessEnvironment disk;
        // The dynamic loader loads this library ahead of the others, so its versions of the file
        // functions are the ones the program calls.
        disk.insert(u"LD_PRELOAD"_qs, QStringLiteral(NORVIX_FULL_DISK_LIBRARY));
        disk.insert(u"NORVIX_FULL_DISK"_qs, full);
        // When libpng fails a write, its error jumps past Qt's PNG writer, which loses the copy
        // of the picture it was writing: a leak of Qt's, not of this program.
        disk.insert(u"ASAN_OPTIONS"_qs, qEnvironmentVariable("ASAN_OPTIONS") +
                                            u":verify_asan_link_order=0:detect_leaks=0"_qs);
        const CliResult run = runCli(
            {QStringLiteral("stats"), table.folder(), QStringLiteral("--png"), png}, {}, disk);
        QVERIFY2(run.exitCode == 1, qPrintable(describe(run)));
        QVERIFY2(run.errText().contains(u"discul este plin"_qs), qPrintable(describe(run)));
        QCOMPARE(readFile(png), QByteArray("earlier"));
        // Hidden files are listed too, so that a half-written temporary file with a leading dot
        // would be noticed.
        QCOMPARE(QDir(full).entryList(QDir::Files | QDir::Hidden), QStringList{u"p.png"_qs});
    }
};

QTEST_GUILESS_MAIN(TestCliAudit)
#include "tst_cli_check.moc"
