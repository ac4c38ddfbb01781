/*
 * Checks how SettingsFile reads and writes an INI file and hands out numbers from a counter kept
 * in it. The tests put exact bytes on disk, call read, write or takeCounterValue, and compare the
 * result and usually the whole file afterwards, so a changed line end or a lost byte also fails.
 * They share only the folder fixture, which is made anew around each run. Refusals are expected as
 * StoreError, with the file left as it was.
 */
#include "FileContent.h"
#include "ProgramFolderFixture.h"
#include "store/SettingsFile.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using norvix::store::SettingsFile;
using norvix::store::StoreError;

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// test of the same name, which then runs once per row; init and cleanup run around each of those
// runs.
class TestSettingsFile : public QObject {
    Q_OBJECT

private:
    // Owned here, and set only between init and cleanup; path() dereferences it, so it may be
    // called only from a running test.
    ProgramFolderFixture* folder_ = nullptr;
    QString path() const { return folder_->dataFolder() + QStringLiteral("/Norvix.ini"); }

private slots:
    // Runs before each data row too, so no row sees the file that an earlier one left.
    void init() {
        folder_ = new ProgramFolderFixture;
        QVERIFY(QDir().mkpath(folder_->dataFolder()));
    }
    void cleanup() {
        delete folder_;
        folder_ = nullptr;
    }

    void readsEmptyWhenAnythingIsMissing() {
        SettingsFile settings(path());
        QCOMPARE(settings.read(QStringLiteral("INDEX"), QStringLiteral("IDOM")), QString());
        // The key stands under another section and the wanted section holds another key, so a
        // match on only one of the two names would return 5 or 1 here instead of nothing.
        writeFile(path(), "[OTHER]\r\nIDOM=5\r\n[INDEX]\r\nX=1\r\n");
        QCOMPARE(settings.read(QStringLiteral("INDEX"), QStringLiteral("IDOM")), QString());
    }

    void firstWriteCreatesTheFile() {
        SettingsFile(path()).write(QStringLiteral("INDEX"), QStringLiteral("IDOM"),
                                   QStringLiteral("1"));
        // A file that starts from nothing gets CR LF line ends.
        QCOMPARE(readFile(path()), QByteArray("[INDEX]\r\nIDOM=1\r\n"));
    }

    void namesMatchWithoutRegardToCase_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << QByteArray("[INDEX]\r\nIDOM=7\r\n") << "7";
        QTest::newRow("lower case") << QByteArray("[index]\r\nidom=7\r\n") << "7";
        QTest::newRow("blanks around") << QByteArray("  [ INDEX ]\r\n  IDOM  =  7  \r\n") << "7";
        QTest::newRow("unix line ends") << QByteArray("[INDEX]\nIDOM=7\n") << "7";
        QTest::newRow("quoted") << QByteArray("[INDEX]\r\nIDOM=\"7\"\r\n") << "7";
        // With a duplicate key the first line counts, so reading stops at 7 and never yields 8.
        QTest::newRow("first of two") << QByteArray("[INDEX]\r\nIDOM=7\r\nIDOM=8\r\n") << "7";
        QTest::newRow("comment skipped") << QByteArray("[INDEX]\r\n;IDOM=3\r\nIDOM=7\r\n") << "7";
        QTest::newRow("no final line end") << QByteArray("[INDEX]\r\nIDOM=7") << "7";
    }
    void namesMatchWithoutRegardToCase() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        writeFile(path(), content);
        // Asked for in a spelling that no row uses, so even the "exact" row passes only if case is
        // ignored.
        QCOMPARE(SettingsFile(path()).read(QStringLiteral("Index"), QStringLiteral("Idom")),
                 expected);
    }

    // The object is given Norvix.ini while the disk holds NORVIX.INI. The last check needs a file
    // system that tells case apart: there a careless write would leave two files, each with its
    // own counter.
    void fileInAnotherCaseIsTheSameFile() {
        const QString upper = folder_->dataFolder() + QStringLiteral("/NORVIX.INI");
        writeFile(upper, "[INDEX]\r\nIDOM=12\r\n");
        SettingsFile settings(path());
        QCOMPARE(settings.read(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 QStringLiteral("12"));
        QCOMPARE(settings.takeCounterValue(QStringLiteral("IDOM")), QStringLiteral("12"));
        QCOMPARE(readFile(upper), QByteArray("[INDEX]\r\nIDOM=13\r\n"));
        QVERIFY(!QFile::exists(path()));
    }

    void writeKeepsEveryOtherLine_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("replaces the value")
            << QByteArray("; note\r\n[A]\r\nK=v\r\n[INDEX]\r\nX=1\r\nIDOM=4\r\nY=2\r\n")
            << QByteArray("; note\r\n[A]\r\nK=v\r\n[INDEX]\r\nX=1\r\nIDOM=9\r\nY=2\r\n");
        // The new key goes directly after the section's last filled line, before the blank line
        // that separates it from [B].
        QTest::newRow("adds the key to its section")
            << QByteArray("[INDEX]\r\nX=1\r\n\r\n[B]\r\nZ=3\r\n")
            << QByteArray("[INDEX]\r\nX=1\r\nIDOM=9\r\n\r\n[B]\r\nZ=3\r\n");
        // A missing section is appended after a blank line, with the line ends the file already
        // uses, here a bare LF.
        QTest::newRow("adds the section")
            << QByteArray("[A]\nK=v\n") << QByteArray("[A]\nK=v\n\n[INDEX]\nIDOM=9\n");
        // These bytes are not valid UTF-8, so decoding and encoding the whole file that way would
        // damage them; untouched lines must pass through as raw bytes.
        QTest::newRow("keeps bytes of the code page")
            << QByteArray("[A]\r\nNUME=\xaa\x81\xde\r\n")
            << QByteArray("[A]\r\nNUME=\xaa\x81\xde\r\n\r\n[INDEX]\r\nIDOM=9\r\n");
    }
    void writeKeepsEveryOtherLine() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        writeFile(path(), before);
        SettingsFile(path()).write(QStringLiteral("INDEX"), QStringLiteral("IDOM"),
                                   QStringLiteral("9"));
        QCOMPARE(readFile(path()), after);
    }

    void writeRefusesWhatWouldChangeTheFilesShape_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Written as it stands, this value would add a second [INDEX] section with a counter of
        // its own.
        QTest::newRow("line break in the value") << "INDEX"
                                                 << "IDOM"
                                                 << "1\r\n[INDEX]\r\nIDOM=0";
        QTest::newRow("line feed in the key") << "INDEX"
                                              << "ID\nOM"
                                              << "1";
        QTest::newRow("bracket in the section") << "IN]DEX"
                                                << "IDOM"
                                                << "1";
        // The line would become ID=OM=1, which reads as a key ID rather than the key that was
        // written.
        QTest::newRow("equals in the key") << "INDEX"
                                           << "ID=OM"
                                           << "1";
        // The key is a single blank, not an empty string: blanks around names don't count, so
        // nothing is left of it.
        QTest::newRow("empty key") << "INDEX"
                                   << " "
                                   << "1";
    }
    void writeRefusesWhatWouldChangeTheFilesShape() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        writeFile(path(), "[INDEX]\r\nIDOM=5\r\n");
        QVERIFY_THROWS_EXCEPTION(StoreError, SettingsFile(path()).write(section, key, value));
        QCOMPARE(readFile(path()), QByteArray("[INDEX]\r\nIDOM=5\r\n"));
    }

    // The file holds the next number to give, not the last one given: after 0, 1 and 2 it stores
    // 3. A missing counter starts at 0.
    void counterHandsOutInOrder() {
        SettingsFile settings(path());
        QStringList given;
        for (int i = 0; i < 3; ++i)
            given << settings.takeCounterValue(QStringLiteral("IDOM"));
        QCOMPARE(given, QStringList({"0", "1", "2"}));
        QCOMPARE(settings.read(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 QStringLiteral("3"));
    }

    void counterContinuesFromTheStoredValue_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("left");
        QTest::newRow("41") << QByteArray("41") << "41"
                            << "42";
        QTest::newRow("empty") << QByteArray("") << "0"
                               << "1";
        // Read as decimal and given without the zero; taken as octal, 041 would be 33.
        QTest::newRow("leading zero") << QByteArray("041") << "41"
                                      << "42";
        // The successor must still fit in ten digits: 9999999998 is given and 9999999999 stored.
        QTest::newRow("largest that fits") << QByteArray("9999999998") << "9999999998"
                                           << "9999999999";
    }
    void counterContinuesFromTheStoredValue() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, given);
        QFETCH(QString, left);
        writeFile(path(), "[INDEX]\r\nIDOM=" + stored + "\r\n");
        SettingsFile settings(path());
        QCOMPARE(settings.takeCounterValue(QStringLiteral("IDOM")), given);
        QCOMPARE(settings.read(QStringLiteral("INDEX"), QStringLiteral("IDOM")), left);
    }

    void brokenCounterHandsOutNothing_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("letters") << QByteArray("abc");
        QTest::newRow("fraction") << QByteArray("1.5");
        QTest::newRow("two numbers") << QByteArray("4 1");
        // Ten digits long itself, but its successor 10000000000 would have eleven, so it is
        // refused rather than given out.
        QTest::newRow("too large for IDOM") << QByteArray("9999999999");
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999999");
    }
    void brokenCounterHandsOutNothing() {
        QFETCH(QByteArray, stored);
        const QByteArray content = "[INDEX]\r\nIDOM=" + stored + "\r\n";
        writeFile(path(), content);
        try {
            SettingsFile(path()).takeCounterValue(QStringLiteral("IDOM"));
            // QFAIL records the failure and returns from the test, so the check of the file below
            // is reached only after a StoreError.
            QFAIL("a broken counter handed out a value");
        } catch (const StoreError& error) {
            // The message must quote the bad value and, below, the file's path in the platform's
            // own separators, so that a user can find and mend the line.
            QVERIFY2(error.message().contains(QString::fromLatin1(stored)),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(path())),
                     qPrintable(error.message()));
        }
        QCOMPARE(readFile(path()), content);
    }

    void byteOrderMarkSaysTheEncoding_data() {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF") << "utf8";
        QTest::newRow("UTF-16, little-endian") << QByteArray("\xFF\xFE") << "utf16le";
        QTest::newRow("UTF-16, big-endian") << QByteArray("\xFE\xFF") << "utf16be";
    }
    // As a text editor saves the file: read as what its mark says, written back the same way,
    // the other lines kept.
    void byteOrderMarkSaysTheEncoding() {
        QFETCH(QByteArray, mark);
        QFETCH(QString, encoding);
        // Builds both the input and the expected file, so the two differ only in the counter.
        const auto encoded = [&](const QString& text) {
            if (encoding == u"utf8")
                return mark + text.toUtf8();
            QByteArray bytes = mark;
            // Splits each UTF-16 unit by hand, which makes the bytes independent of the machine's
            // own byte order: '[' is 0x005B, giving 5B 00 in little-endian and 00 5B in
            // big-endian.
            for (const QChar c : text) {
                const char low = char(c.unicode() & 0xFF);
                const char high = char(c.unicode() >> 8);
                const bool little = encoding == u"utf16le";
                bytes.append(little ? low : high);
                bytes.append(little ? high : low);
            }
            return bytes;
        };
        writeFile(path(), encoded(QStringLiteral(
                              "[NOTE]\r\nPRIMAR=Ştefan Ţuţu\r\n[INDEX]\r\nIDOM=41\r\n")));
        const SettingsFile settings(path());
        QCOMPARE(settings.read(QStringLiteral("NOTE"), QStringLiteral("PRIMAR")),
                 QStringLiteral("Ştefan Ţuţu"));
        QCOMPARE(settings.takeCounterValue(QStringLiteral("IDOM")), QStringLiteral("41"));
        QCOMPARE(readFile(path()),
                 encoded(QStringLiteral("[NOTE]\r\nPRIMAR=Ştefan Ţuţu\r\n[INDEX]\r\nIDOM=42\r\n")));
    }

    // Behind the identifiers already handed out, the counter goes on after them.
    void counterNeverBelowTheFloor() {
        writeFile(path(), "[INDEX]\r\nIDOM=5\r\n");
        const SettingsFile settings(path());
        // The stored 5 lies below the floor of 13, so 13 is given and 14 stored.
        QCOMPARE(settings.takeCounterValue(QStringLiteral("IDOM"), 13), QStringLiteral("13"));
        // A floor below the stored value has no effect: 14 is given and 15 stored.
        QCOMPARE(settings.takeCounterValue(QStringLiteral("IDOM"), 3), QStringLiteral("14"));
        QCOMPARE(settings.read(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 QStringLiteral("15"));
        // An eleven-digit floor is refused just as a stored value of that size is.
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 settings.takeCounterValue(QStringLiteral("IDOM"), 10'000'000'000));
    }

    void unreadableFileIsAnErrorNotAnEmptyCounter() {
        // A folder in the file's place cannot be read as a file, even by an administrator.
        QVERIFY(QDir().mkpath(path()));
        // A missing file reads as empty, but one that exists and can't be read must throw; treated
        // as empty, it would restart the counter at 0 and give out identifiers already in use.
        SettingsFile settings(path());
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 settings.read(QStringLiteral("INDEX"), QStringLiteral("IDOM")));
        QVERIFY_THROWS_EXCEPTION(StoreError, settings.takeCounterValue(QStringLiteral("IDOM")));
    }

    void unwritableFileNamesIt() {
        // The folder "nowhere" is never made: write creates a missing file, but not the folder it
        // belongs in.
        const QString missing = folder_->file(QStringLiteral("nowhere/Norvix.ini"));
        try {
            SettingsFile(missing).write(QStringLiteral("INDEX"), QStringLiteral("IDOM"),
                                        QStringLiteral("1"));
            QFAIL("a write into a missing folder succeeded");
        } catch (const StoreError& error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(missing)),
                     qPrintable(error.message()));
        }
    }
};

// Supplies a main() with a QCoreApplication, so the tests need no display. The moc output is
// included after it because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
