/*
 * Stores named strings through Registry and checks where they land, that they come back unchanged,
 * and that a damaged or blocked record raises RegistryError instead of passing for an empty value.
 * The tests share one place on disk, which init() clears before each of them, so they can run in
 * any order. Calls go through record(), which builds a new Registry each time, so no test relies
 * on an object kept from an earlier write.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using norvix::platform::Registry;
using norvix::platform::RegistryError;

class TestRegistry : public QObject {
    Q_OBJECT

private:
    QString configHome_;
    // The first name given to Registry becomes the folder and the second the ini file; record()
    // and this path must stay in step.
    QString recordFile() const { return configHome_ + QStringLiteral("/Korvane/30.ini"); }
    static Registry record() { return Registry(QStringLiteral("Korvane"), QStringLiteral("30")); }

private slots:
    void initTestCase() {
        configHome_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // With an empty location the paths below would start at the root, and init() deletes what
        // it finds there. A failure here keeps the tests from running.
        QVERIFY(!configHome_.isEmpty());
    }
    // Both forms are removed because one test leaves a plain file where the others need a folder.
    // Either may be absent, so the results are not checked.
    void init() {
        QDir(configHome_ + QStringLiteral("/Korvane")).removeRecursively();
        QFile::remove(configHome_ + QStringLiteral("/Korvane"));
    }

    void lives_in_the_users_configuration() {
        QCOMPARE(record().location(), QDir::toNativeSeparators(recordFile()));
    }

    // Asked twice: with no record at all, then with a record that holds another value.
    void valueNeverWrittenIsEmpty() {
        QCOMPARE(record().readString(QStringLiteral("Erori")), QString());
        record().writeString(QStringLiteral("VER"), QStringLiteral("Norvix v.1.01"));
        QCOMPARE(record().readString(QStringLiteral("Erori")), QString());
    }

    void valuesComeBackAsWritten_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("folder") << "/home/primarie/Norvix";
        QTest::newRow("version") << "Norvix v.1.01";
        QTest::newRow("password hash")
            << "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$RdescudvJCsgt3ub+b+dWRWJTmaaJObG";
        // Outer blanks, quotes and semicolons have a meaning in ini files, as do the commas of the
        // row above, so these rows depend on proper escaping.
        QTest::newRow("blanks and quotes") << " a \"b\" ; c ";
        QTest::newRow("letters of the code page") << "Ştefăneşti";
        QTest::newRow("empty") << "";
    }
    void valuesComeBackAsWritten() {
        QFETCH(QString, value);
        record().writeString(QStringLiteral("Erori"), value);
        QCOMPARE(record().readString(QStringLiteral("Erori")), value);
    }

    void handEditedListIsNotTakenForEmpty() {
        QVERIFY(QDir().mkpath(configHome_ + QStringLiteral("/Korvane")));
        QFile file(recordFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Unquoted, abc,def is read by QSettings as a list of two, which converts to an empty
        // string; the read must throw instead.
        file.write("[General]\nErori=abc,def\n");
        file.close();
        QVERIFY_THROWS_EXCEPTION(RegistryError, record().readString(QStringLiteral("Erori")));
    }

    void unreadableRecordIsAnError() {
        // A folder where the file should be: no administrator can read it as a file.
        QVERIFY(QDir().mkpath(recordFile()));
        // Caught by hand, since the message has to name the value as well.
        try {
            record().readString(QStringLiteral("Erori"));
            QFAIL("an unreadable record read as empty");
        } catch (const RegistryError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("Erori")),
                     error.what());
        }
        QVERIFY_THROWS_EXCEPTION(
            RegistryError, record().writeString(QStringLiteral("Erori"), QStringLiteral("x")));
    }

    void unwritableRecordNamesTheValue() {
        // A file where the key's folder should be.
        QFile blocker(configHome_ + QStringLiteral("/Korvane"));
        // With a plain file called Korvane, the folder for 30.ini cannot be created, whatever the
        // user's rights.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            record().writeString(QStringLiteral("CALE"), QStringLiteral("/x"));
            QFAIL("a write that cannot happen succeeded");
        } catch (const RegistryError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("CALE")),
                     error.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
