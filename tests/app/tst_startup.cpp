/*
 * Runs the program's start sequence inside the test process and checks what it leaves on screen,
 * in the data folder and in the stored record. Before each test a fresh program folder, an error
 * collector and a new set of windows are made; the test lays out files on disk and then shows
 * Form1, which sets the sequence going. Progress comes back through the loadingShown signal,
 * failures as texts in the collector, and the end is seen when Form3 appears or a report arrives.
 * Files have to be in place before Form1 is shown, because the sequence works on what it finds
 * then.
 */
#include "FileContent.h"
#include "ProgramFolderFixture.h"
#include "app/Unit1.h"
#include "platform/PrivateFolder.h"
#include "platform/widgets/Application.h"
#include "program/Unit2.h"
#include "program/Unit3.h"
#include "program/Windows.h"
#include "store/DbfFile.h"
#include "store/MachineRecord.h"
#include "store/PersonTable.h"
#include "store/StoreError.h"
#include "tst_startup_support.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QToolTip>
#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace startup_test;
using norvix::store::DbfFile;
namespace record = norvix::store::machinerecord;

namespace {

// The program's windows for the running test, made as the program entry makes them.
std::unique_ptr<norvix::program::Windows> windows;

using Shown = QPair<int, QString>;
// Status texts expected on Form1: this one from the moment the window is made, the next with the
// bar at 50 and at 100.
const QString loading = QStringLiteral("Incarcare date");
const QString rebuilding = QStringLiteral("Refac bazele de date ...");

// Fails the way a window's handler fails when the engine or a file gives an error.
class FailingObject : public QObject {
public:
    // Has to be set before the first user event is delivered: an empty std::function throws
    // std::bad_function_call, and that would be reported instead of the intended error.
    std::function<void()> fail;
    int handled = 0;

    // The exception leaves through Qt's event delivery, so it is up to the Application object made
    // in main to catch it and turn it into a report.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Counted before the call, since nothing after fail() runs once it throws.
        ++handled;
        fail();
        return true;
    }
};

} // namespace

// QTest calls init and cleanup around every test and every data row, so a test can change folders,
// windows and variables without undoing it, as long as init sets the same things up again.
class TestStartup : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolderFixture> folder_;
    // Titles, texts and critical flags are kept as separate lists, one entry in each for a report.
    std::unique_ptr<ErrorReports> reports_;
    // Bar position and status text of each loadingShown signal, in the order they came; filled
    // only in tests that go through runLoading.
    QList<Shown> shown_;

    // The parent of the Korvane folder. On Linux Qt takes it from XDG_CONFIG_HOME when that is
    // set.
    QString configHome() const {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }

    // Shows the start window as the program entry does and waits for the sequence to end.
    bool runLoading() {
        // Connected before show(), so the first state, bar 0, is caught as well. Form1 is the
        // context object, which ends the connection together with the window.
        QObject::connect(windows->Form1.get(), &TForm1::loadingShown, windows->Form1.get(),
                         [this](int bar, const QString& status) { shown_ << Shown(bar, status); });
        windows->Form1->show();
        // Waiting this way keeps the event loop running, which the sequence needs to advance. The
        // result is false if Form3 has not appeared after 20 seconds.
        return QTest::qWaitFor([] { return windows->Form3->isVisible(); }, 20000);
    }

    // For the failures that keep the start window: the sequence has ended once it is reported.
    bool waitForReport() {
        return QTest::qWaitFor([this] { return !reports_->texts.isEmpty(); }, 20000);
    }

private slots:
    void init() {
        // Korvane can be a folder or, after the test that blocks the record, a plain file.
        // removeRecursively clears only the first and QFile::remove only the second, so both are
        // tried.
        QDir(configHome() + QStringLiteral("/Korvane")).removeRecursively();
        QFile::remove(configHome() + QStringLiteral("/Korvane"));
        // Folder and error collector exist before the windows and, in cleanup, go after them, so
        // no window outlives the folder it works in.
        folder_ = std::make_unique<ProgramFolderFixture>();
        reports_ = std::make_unique<ErrorReports>();
        shown_.clear();
        windows = std::make_unique<norvix::program::Windows>();
    }
    void cleanup() {
        windows.reset();
        reports_.reset();
        folder_.reset();
    }

    void errorReportShowsTheErrorsOwnText_data() {
        // Chooses what is thrown: 0 a StoreError, 1 a std::runtime_error, 2 a plain int. The int
        // carries no text, so its row holds the fallback text the report must show.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("engine") << 0 << QString::fromUtf8("Tabela \"Om.dbf\" lipseşte.");
        QTest::newRow("other") << 1 << QString::fromUtf8("Fişierul nu poate fi scris.");
        QTest::newRow("unknown") << 2 << QStringLiteral("Eroare necunoscuta.");
    }
    void errorReportShowsTheErrorsOwnText() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        FailingObject object;
        object.fail = [kind, text] {
            if (kind == 0)
                throw norvix::store::StoreError(text);
            // toStdString encodes as UTF-8, so the letter ş comes through only if the report
            // decodes what() as UTF-8 too.
            if (kind == 1)
                throw std::runtime_error(text.toStdString());
            throw 42;
        };
        // postEvent takes ownership, so the event must come from new. It is delivered while
        // waitForReport runs the event loop, which makes the throw happen inside normal event
        // handling.
        QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
        QVERIFY(waitForReport());
        QCOMPARE(reports_->titles, QStringList{QStringLiteral("Norvix 1.01")});
        QCOMPARE(reports_->texts, QStringList{text});
        QCOMPARE(reports_->critical, QList<bool>{true});
        // The program goes on with the next event.
        QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
        // Both checks are needed: the count shows that the second event was still delivered, the
        // second report that its error was caught as well.
        QTRY_COMPARE(object.handled, 2);
        QTRY_COMPARE(reports_->texts.size(), 2);
    }

    // The tool tip event is sent by hand in place of a resting mouse. A widget without a duration
    // of its own holds Qt's default of -1 and must come out with 5000; one that was set to 1000
    // must keep it.
    void hintsStayFiveSecondsOnWhite() {
        QLabel withHint(QStringLiteral("MBut1"));
        withHint.setToolTip(QStringLiteral("Evidenta analize."));
        QLabel ownTime(QStringLiteral("x"));
        ownTime.setToolTipDuration(1000);
        withHint.show();
        for (QWidget* widget :
             {static_cast<QWidget*>(&withHint), static_cast<QWidget*>(&ownTime)}) {
            QHelpEvent hover(QEvent::ToolTip, QPoint(1, 1), widget->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(widget, &hover);
        }
        QCOMPARE(withHint.toolTipDuration(), 5000);
        QCOMPARE(ownTime.toolTipDuration(), 1000);
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(Qt::white));
        // The tool tip window is shared by the whole process, so it is hidden before the next
        // test.
        QToolTip::hideText();
    }

    void windowsAreCreatedOnceInTheirOrder() {
        QVERIFY(windows->Form1 && windows->Form2 && windows->Form3 && windows->Form4 &&
                windows->Form5 && windows->Form21 && windows->Contor && windows->Erori &&
                windows->AddOm && windows->Evidente);
        QCOMPARE(windows->Form1->size(), QSize(395, 187));
        QVERIFY(windows->Form1->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(windows->Form1->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(windows->Form1->cursor().shape(), Qt::WaitCursor);
        // Labels are found by object name and the result is used directly, so the names Label1,
        // Label2, Label3 and Label5 must stay set on the widgets.
        QCOMPARE(windows->Form1->findChild<QLabel*>("Label1")->text(),
                 QStringLiteral("Norvix v.1.01"));
        QCOMPARE(windows->Form1->findChild<QLabel*>("Label2")->text(),
                 QStringLiteral("Norvix v.1.01"));
        QCOMPARE(windows->Form1->findChild<QLabel*>("Label3")->text(),
                 QStringLiteral("Evidenta populatiei"));
        QCOMPARE(windows->Form1->findChild<QLabel*>("Label5")->text(), loading);
        // Creating the windows touches no data.
        QVERIFY(!QFileInfo::exists(folder_->dataFolder()));
        QVERIFY(!windows->Form3->isVisible());
    }

    void firstStartCreatesFolderTableAndRecord() {
        // Title and labels are first given other contents, so the later comparisons show that the
        // start sequence itself writes them.
        windows->Form3->setWindowTitle(QStringLiteral("Tarvesta"));
        windows->Form2->Label2->clear();
        windows->Form2->Label3->clear();
        QVERIFY(runLoading());
        QVERIFY(!windows->Form1->isVisible());
        QCOMPARE(windows->Form3->windowTitle(), QStringLiteral("Norvix v.1.01"));
        QCOMPARE(windows->Form2->Label2->text(), QStringLiteral("Norvix v.1.01"));
        QCOMPARE(windows->Form2->Label3->text(), QStringLiteral("Norvix v.1.01"));
        QCOMPARE(windows->Form1->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!windows->Form1->AccessGranted);
        QCOMPARE(windows->Form1->ProgramFolder, folder_->path());
        QCOMPARE(windows->Form1->DataFolder, folder_->dataFolder());

        const QString table = folder_->dataFolder() + QStringLiteral("/Om.DBF");
        QVERIFY(QFileInfo(table).isFile());
        {
            // The inner block releases the table before the folder is listed.
            DbfFile file = DbfFile::open(table, DbfFile::Access::Shared);
            QCOMPARE(file.recordCount(), 0u);
            QCOMPARE(file.productionIndexFlag(), 0);
            const auto expected = norvix::store::persontable::fields();
            // A failing QCOMPARE returns from the test, so the loop below never indexes past the
            // end of the shorter list.
            QCOMPARE(file.fields().size(), expected.size());
            for (int i = 0; i < expected.size(); ++i) {
                QCOMPARE(file.fields()[i].name, expected[i].name);
                QCOMPARE(file.fields()[i].type, expected[i].type);
                QCOMPARE(file.fields()[i].length, expected[i].length);
                QCOMPARE(file.fields()[i].decimals, expected[i].decimals);
            }
        }
        // Nothing else may remain next to the table, such as an index or a working copy. Hidden
        // names are not listed with this filter.
        QCOMPARE(QDir(folder_->dataFolder()).entryList(QDir::Files),
                 QStringList{QStringLiteral("Om.DBF")});

        // The record keeps the folder with the platform's own separators, while
        // Form1->ProgramFolder uses Qt's forward slashes.
        QCOMPARE(record::read(record::programFolderName),
                 QDir::toNativeSeparators(folder_->path()));
        QCOMPARE(record::read(record::versionName), QStringLiteral("Norvix v.1.01"));
        QVERIFY(reports_->texts.isEmpty());
    }

    void progressPassesThroughItsSteps() {
        QVERIFY(runLoading());
        // The bar stands at 0, 50 and 100 whenever the window repaints, and the status text
        // changes before the rebuild.
        QCOMPARE(shown_.first(), Shown(0, loading));
        QVERIFY(shown_.contains(Shown(50, rebuilding)));
        QCOMPARE(shown_.last(), Shown(100, rebuilding));
        QList<int> bars;
        for (const Shown& step : shown_) {
            // Repaints repeat the same position, so runs are folded: 0, 0, 50, 50, 100 becomes 0,
            // 50, 100. A step backwards, as in 0, 50, 0, 100, would stay in the list and fail the
            // comparison.
            if (bars.isEmpty() || bars.last() != step.first)
                bars << step.first;
        }
        QCOMPARE(bars, QList<int>({0, 50, 100}));
        QCOMPARE(windows->Form1->findChild<QProgressBar*>("Bar1")->maximum(), 100);
    }

    void existingTableIsPackedNotRecreated_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("flag28");
        QTest::newRow("as created") << "Om.DBF" << 0;
        // On a file system that tells capitals apart, the start must still find this table and not
        // create Om.DBF beside it.
        QTest::newRow("capitals, index flag set") << "OM.DBF" << 1;
    }
    void existingTableIsPackedNotRecreated() {
        QFETCH(QString, name);
        QFETCH(int, flag28);
        QVERIFY(QDir().mkpath(folder_->dataFolder()));
        const QString table = folder_->dataFolder() + QLatin1Char('/') + name;
        // The fourth value marks a row as deleted. Of the rows 4, 5, 6 and 9, the rows 5 and 9 are
        // marked, so packing must leave two records, 4 and 6, in their old order.
        writeTable(table,
                   {{4, "POP ION", "ARINI"},
                    {5, "POP ANA", "ARINI", true},
                    {6, "ION GHEORGHE", "VALEA"},
                    {9, "DAN IOAN", "VALEA", true}},
                   static_cast<unsigned char>(flag28));
        QVERIFY(runLoading());
        QVERIFY(reports_->texts.isEmpty());
        // The packed table keeps the spelling of the name it was found under.
        QCOMPARE(QDir(folder_->dataFolder()).entryList(QDir::Files), QStringList{name});
        const TableContent content = readTable(table);
        QCOMPARE(content.records, 2u);
        QCOMPARE(content.deleted, 0);
        QCOMPARE(content.identifiers, QStringList({"4", "6"}));
    }

    // A restore cut short after the old table was set aside and before the new one took its
    // place: the start puts the old one back, instead of creating an empty register.
    void restoreCutShortIsUndoneFirst() {
        const QString data = folder_->dataFolder();
        QVERIFY(QDir().mkpath(data + QStringLiteral("/.restaurare-vechi")));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/.restaurare-noi")));
        writeTable(data + QStringLiteral("/.restaurare-vechi/Om.DBF"),
                   {{4, "POP ION", "ARINI"}, {6, "ION GHEORGHE", "VALEA"}});
        // The new table holds only row 7 and the old one rows 4 and 6, so the identifiers read at
        // the end tell which of them was put in place.
        writeTable(data + QStringLiteral("/.restaurare-noi/Om.DBF"), {{7, "NOU", "NOU"}});
        // The list of the restore names its table and ends with a closing line. With it present
        // and no Om.DBF in the data folder, the start has to undo the restore before it looks for
        // the table.
        writeFile(data + QStringLiteral("/.restaurare"), "Om.DBF\n--sfarsit--\n");
        QVERIFY(runLoading());
        QVERIFY(reports_->texts.isEmpty());
        // Hidden entries are listed too, because the restore's own folders and list begin with a
        // dot and must all be gone.
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Om.DBF")});
        QCOMPARE(readTable(data + QStringLiteral("/Om.DBF")).identifiers, QStringList({"4", "6"}));
    }

    // Rebuilt, a table without deleted rows would be the same table: the start leaves the file
    // as it is, the same file with the same bytes.
    void tableWithoutDeletedRowsIsLeftAsItIs() {
        QVERIFY(QDir().mkpath(folder_->dataFolder()));
        const QString table = folder_->dataFolder() + QStringLiteral("/Om.DBF");
        writeTable(table, {{4, "POP ION", "ARINI"}, {6, "ION GHEORGHE", "VALEA"}}, 0);
        const QByteArray before = readFile(table);
        // Equal bytes alone would also result from a rebuilt copy put in the same place, so the
        // identity of the file is compared as well.
        const QString identity = fileIdentity(table);
        QVERIFY(runLoading());
        QVERIFY(reports_->texts.isEmpty());
        QCOMPARE(readFile(table), before);
        QCOMPARE(fileIdentity(table), identity);
    }

    void folderNameWithQuoteAndBlanks() {
        // Quotes and blanks must survive both in the paths used on disk and in the record, from
        // which the folder is read back unchanged.
        const QString home = folder_->file(QStringLiteral("Primaria \"Noua\" 2"));
        QVERIFY(QDir().mkpath(home));
        // The windows exist already at this point, so the test also requires the folder to be
        // looked up when the sequence runs, not when Form1 is made.
        qputenv("NORVIX_HOME", home.toUtf8());
        QVERIFY(runLoading());
        QVERIFY(reports_->texts.isEmpty());
        QCOMPARE(windows->Form1->DataFolder, home + QStringLiteral("/Data"));
        QVERIFY(QFileInfo(home + QStringLiteral("/Data/Om.DBF")).isFile());
        QCOMPARE(record::read(record::programFolderName), QDir::toNativeSeparators(home));
    }

    void tableHeldByAnotherProgramStillShowsTheMainWindow() {
        QVERIFY(QDir().mkpath(folder_->dataFolder()));
        const QString table = folder_->dataFolder() + QStringLiteral("/Om.dbf");
        writeTable(table, {{1, "POP ION", "ARINI", true}, {2, "POP ANA", "ARINI"}});
        // The table is held by a separate process, since locks taken within one process need not
        // conflict with each other.
        QProcess holder;
        holder.start(QStringLiteral(NORVIX_TABLE_HOLDER), {table});
        // The sequence may start only after the holder has announced itself; otherwise the rebuild
        // could get to the table first.
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

        QVERIFY(runLoading());
        // Form3 becoming visible ends runLoading, but the report need not be there yet, so it is
        // awaited separately.
        QVERIFY(waitForReport());
        // Closing its input is the holder's signal to let go and end; the table is read only after
        // that.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));

        QCOMPARE(reports_->titles, QStringList{QStringLiteral("Norvix 1.01")});
        QCOMPARE(reports_->critical, QList<bool>{true});
        QVERIFY2(reports_->texts.first().contains(QStringLiteral("Om.dbf")),
                 qPrintable(reports_->texts.first()));
        QVERIFY(windows->Form3->isVisible());
        QVERIFY(!windows->Form1->isVisible());
        // The record was written before the rebuild was tried; the table was left as it was.
        QCOMPARE(record::read(record::versionName), QStringLiteral("Norvix v.1.01"));
        // Row 1 is still there with its deletion mark, so nothing was packed.
        QCOMPARE(readTable(table).deleted, 1);
    }

    void unwritableRecordSkipsTheRebuildButShowsTheMainWindow() {
        QVERIFY(QDir().mkpath(folder_->dataFolder()));
        const QString table = folder_->dataFolder() + QStringLiteral("/Om.dbf");
        writeTable(table, {{1, "POP ION", "ARINI", true}});
        // A plain file where the Korvane folder should be keeps the folder from being made, and
        // with it the record from being written.
        QFile blocker(configHome() + QStringLiteral("/Korvane"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QVERIFY(runLoading());
        QVERIFY(waitForReport());
        QVERIFY2(reports_->texts.first().contains(QStringLiteral("CALE")),
                 qPrintable(reports_->texts.first()));
        QVERIFY(windows->Form3->isVisible());
        QCOMPARE(windows->Form3->windowTitle(), QStringLiteral("Norvix v.1.01"));
        // The marked row is still in the table and the last state shown is bar 0 with the first
        // text: the sequence gave up before the rebuild step, yet went on to Form3.
        QCOMPARE(readTable(table).deleted, 1);
        QCOMPARE(shown_.last(), Shown(0, loading));
    }

    void dataFolderThatCannotBeMadeKeepsTheStartWindow() {
        QFile blocker(folder_->dataFolder()); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // Shown directly and not through runLoading, which would wait its full 20 seconds for a
        // Form3 that must not appear.
        windows->Form1->show();
        QVERIFY(waitForReport());
        QCOMPARE(reports_->titles, QStringList{QStringLiteral("Norvix 1.01")});
        QVERIFY2(reports_->texts.first().contains(QDir::toNativeSeparators(folder_->dataFolder())),
                 qPrintable(reports_->texts.first()));
        QVERIFY(windows->Form1->isVisible());
        QVERIFY(!windows->Form3->isVisible());
        // The record comes after the data folder, so a failure at the folder must leave no record
        // behind.
        QVERIFY(!QFileInfo::exists(configHome() + QStringLiteral("/Korvane/30.ini")));
        // The sequence runs once: the timer does not start it again.
        QTest::qWait(1500);
        QCOMPARE(reports_->texts.size(), 1);
    }

    // The documents shown in earlier runs go at the start, and those of this run at the end,
    // except those another program still looks at: one with LibreOffice's lock beside it, one
    // a process holds open. Other files of the folder stay.
    void viewDocumentsOfEarlierRunsGo() {
        // The windows made by init go first: documents are removed both when a set of windows is
        // made and when it is destroyed, so the files must be laid out between two sets.
        windows.reset();
        const QString folder = norvix::platform::folders::privateTemporaryFolder();
        QVERIFY(!folder.isEmpty());
        const auto make = [&folder](const QString& name) {
            QFile file(folder + QLatin1Char('/') + name);
            // In a lambda QVERIFY returns only from the lambda: a failure is recorded, but the
            // test itself runs on.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("PERSOANE");
        };
        for (const char* name : {"ZEP1.XLS", "ZEP2.HTML", "ZEPA.TXT", "ZEP3.DOC", "ZEP4.RTF",
                                 ".~lock.ZEP3.DOC#", "copie.dbf"})
            make(QString::fromLatin1(name));
        // The test process itself is the one that holds this document open.
        QFile open(folder + QStringLiteral("/ZEP4.RTF"));
        QVERIFY(open.open(QIODevice::ReadOnly));

        windows = std::make_unique<norvix::program::Windows>();
        const auto entries = [&folder] {
            return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        };
        // ZEP1.XLS, ZEP2.HTML and ZEPA.TXT are gone. ZEP3.DOC stays for its lock file, ZEP4.RTF
        // for the open handle, and copie.dbf because it is not a view document.
        QCOMPARE(entries(), (QStringList{".~lock.ZEP3.DOC#", "ZEP3.DOC", "ZEP4.RTF", "copie.dbf"}));

        open.close();
        make(QStringLiteral("ZEP5.XLSX"));
        windows.reset();
        // With the handle closed ZEP4.RTF goes too, together with ZEP5.XLSX from this run;
        // ZEP3.DOC still has its lock beside it and stays.
        QCOMPARE(entries(), (QStringList{".~lock.ZEP3.DOC#", "ZEP3.DOC", "copie.dbf"}));
    }
};

int main(int argc, char** argv) {
    // The project's own Application is needed in place of a plain QApplication, as the report and
    // hint tests check what it does with events.
    norvix::platform::Application application(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
