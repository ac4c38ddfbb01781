#include "BackupFixtures.h"
#include "ProgramFolderFixture.h"

#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "backup/Unit6.h"
#include "backup/Unit7.h"
#include "backup/core/Archive.h"
#include "backup/core/Backup.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "platform/widgets/GlassProgressBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

using namespace backuptest;
namespace dialogs = norvix::platform::dialogs;

namespace {

// The backup window with what the program gives it: the start window (whose data folder is
// not set here, so that the program folder's is used), the message dialog and the progress
// window.
struct BackupWindows {
    const std::unique_ptr<TForm1> Form1 = std::make_unique<TForm1>();
    const std::unique_ptr<TErori> Erori = std::make_unique<TErori>();
    const std::unique_ptr<TContor> Contor = std::make_unique<TContor>(*Form1);
    const std::unique_ptr<TForm21> Form21 = std::make_unique<TForm21>(*Form1, *Erori, *Contor);
};

std::unique_ptr<BackupWindows> windows;

// What the clerk saw when a message came up.
struct Seen {
    QString heading;
    QString text;
    bool windowVisible = false;
    bool windowEnabled = false;
    bool progressVisible = false;
    int barPosition = 0;
    int barMax = 0;
};

// Answers every modal message as it comes: the message dialog with the next scripted button
// (OK when none is left; "close" closes it from the window system), the general error report
// with its OK. It records each one.
class ModalScript : public QObject {
public:
    explicit ModalScript(QStringList buttons = {})
        : buttons_(std::move(buttons)) {
        connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
        timer_.start(5);
    }

    QList<Seen> seen;
    QStringList errorReports;

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* message = qobject_cast<TErori*>(modal); message && message->isVisible()) {
            seen << Seen{message->Label1->text(),      message->Label2->text(),
                         windows->Form21->isVisible(), windows->Form21->isEnabled(),
                         windows->Contor->isVisible(), windows->Contor->Bar->position(),
                         windows->Contor->Bar->max()};
            const QString name = buttons_.isEmpty() ? QStringLiteral("BE4") : buttons_.takeFirst();
            if (name == QLatin1String("close")) {
                message->windowHandle()->close();
                return;
            }
            auto* button = message->findChild<QAbstractButton*>(name);
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
            errorReports << box->windowTitle() + QStringLiteral(": ") + box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        }
    }

    QStringList buttons_;
    QTimer timer_;
};

// What the progress window showed each time it came up: its text, and its bar as "2/3".
class ProgressLog : public QObject {
public:
    ProgressLog() { windows->Contor->installEventFilter(this); }
    ~ProgressLog() override { windows->Contor->removeEventFilter(this); }
    QStringList shown;
    QStringList bars;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            shown << windows->Contor->Descr->text();
            bars << QStringLiteral("%1/%2")
                        .arg(windows->Contor->Bar->position())
                        .arg(windows->Contor->Bar->max());
        }
        return false;
    }
};

// Opens the window as the main window does, clicks `button` in it and closes it if the click
// left it open.
void clickInWindow(const char* button) {
    bool clicked = false;
    QTimer::singleShot(0, [&] {
        auto* target = windows->Form21->findChild<QAbstractButton*>(QLatin1String(button));
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        clicked = true;
        if (windows->Form21->isVisible())
            windows->Form21->close();
    });
    windows->Form21->exec();
    QVERIFY(clicked);
}

QMap<QString, QByteArray> archiveContents(const QString& archive) {
    QTemporaryDir out;
    norvix::backup::extractArchive(archive, out.path());
    return snapshot(out.path());
}

QString stagingRootPath() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/Temp";
}

QByteArray clearedTable() {
    QByteArray table = indexedTable();
    table[28] = 0;
    return table;
}

const QString settings = QStringLiteral("[INDEX]\r\nIDOM=3\r\n");

} // namespace

class TestBackupWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void windowLayout();
    void progressWindow();
    void armAndRelease();
    void escapeClosesWindow();
    void busyWindowCannotBeClosed();

    void cancelledDialogChangesNothing_data();
    void cancelledDialogChangesNothing();
    void saveWritesArchiveThenReports();
    void saveOverExistingArchive_data();
    void saveOverExistingArchive();
    void savesOverAnArchiveInTheDataFolder();
    void saveOldArchiveNotDeletable();
    void failedSaveKeepsTheOldArchive();
    void saveWithoutData();
    void saveFailureGoesToErrorReport();

    void restoreMessages_data();
    void restoreMessages();
    void restoreWithoutPersonTable_data();
    void restoreWithoutPersonTable();
    void restoreWithoutStagingFolder();
    void barCarriesOverFromSaveToRestore();

private:
    void writeDataFolder();

    std::unique_ptr<ProgramFolderFixture> home_;
    std::unique_ptr<QTemporaryDir> archives_;
    QString data_;
};

void TestBackupWindow::initTestCase() {
    windows = std::make_unique<BackupWindows>();
}

void TestBackupWindow::cleanupTestCase() {
    windows.reset();
}

void TestBackupWindow::init() {
    home_.reset(); // before the next one, which would otherwise be undone by its destructor
    home_ = std::make_unique<ProgramFolderFixture>();
    archives_ = std::make_unique<QTemporaryDir>();
    data_ = home_->dataFolder();
    QVERIFY(QDir().mkpath(data_));
    dialogs::takeAsked();
}

void TestBackupWindow::cleanup() {
    QVERIFY(!dialogs::hasQueuedAnswers());
    QVERIFY(!windows->Contor->isVisible());
    QVERIFY(windows->Form21->isEnabled());
    // After every operation its staging folder is gone.
    QCOMPARE(QDir(stagingRootPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestBackupWindow::writeDataFolder() {
    writeFile(data_ + "/Om.dbf", indexedTable());
    writeFile(data_ + "/Om.mdx", "index");
    writeFile(data_ + "/Norvix.ini", settings.toLatin1());
}

void TestBackupWindow::windowLayout() {
    QCOMPARE(windows->Form21->windowTitle(), QString("Salvare - Restaurare"));
    QCOMPARE(windows->Form21->BE1->text(), QString("Salveaza baza de date"));
    QCOMPARE(windows->Form21->LbSpeedButton1->text(), QString("Restaureaza baza de date"));
    QVERIFY(windows->Form21->findChild<QStatusBar*>("StatusBar1"));
    QCOMPARE(windows->Form21->findChild<QLabel*>("StatusText")->text(), QString("ESC - Iesire"));
    QCOMPARE(windows->Form21->SaveDialog1.title, QString("Unde salvam arhiva ?"));
    QCOMPARE(windows->Form21->OpenDialog1.title, QString("Indicati salvarea precedenta Norvix."));
    for (const dialogs::FileDialogOptions& options :
         {windows->Form21->SaveDialog1, windows->Form21->OpenDialog1}) {
        QCOMPARE(options.filter, QString("Arhiva Norvix|*.nvx"));
        QCOMPARE(options.defaultSuffix, QString("nvx"));
        QVERIFY(!options.overwritePrompt);
        QVERIFY(!options.mustExist);
    }
}

void TestBackupWindow::progressWindow() {
    TContor contor(*windows->Form1);
    QCOMPARE(contor.size(), QSize(329, 71));
    QVERIFY(contor.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(contor.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(contor.cursor().shape(), Qt::WaitCursor);
    QCOMPARE(contor.Descr->pos(), QPoint(16, 12));
    QCOMPARE(contor.Bar->geometry(), QRect(14, 28, 300, 24));
    QCOMPARE(contor.Bar->max(), 100);
    QCOMPARE(contor.Bar->position(), 50);
    QCOMPARE(contor.Bar->text(), QString("50%"));
    contor.Bar->setMax(3);
    contor.Bar->setPosition(2);
    QCOMPARE(contor.Bar->text(), QString("66%"));
    // A new top value below the position keeps the position.
    contor.Bar->setMax(1);
    QCOMPARE(contor.Bar->position(), 2);
    QCOMPARE(contor.Bar->text(), QString("100%"));
}

void TestBackupWindow::armAndRelease() {
    QWidget form;
    form.show();
    windows->Contor->Arata(&form);
    QVERIFY(windows->Contor->isVisible());
    QVERIFY(!form.isEnabled());
    QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
    windows->Contor->Distruge(&form);
    QVERIFY(!windows->Contor->isVisible());
    QVERIFY(form.isEnabled());
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
}

void TestBackupWindow::escapeClosesWindow() {
    QTimer::singleShot(0, [] { QTest::keyClick(windows->Form21.get(), Qt::Key_Escape); });
    windows->Form21->exec();
    QVERIFY(!windows->Form21->isVisible());
}

void TestBackupWindow::busyWindowCannotBeClosed() {
    windows->Form21->show();
    windows->Form21->setEnabled(false);
    QVERIFY(!windows->Form21->close());
    QVERIFY(windows->Form21->isVisible());
    windows->Form21->setEnabled(true);
    QVERIFY(windows->Form21->close());
}

void TestBackupWindow::cancelledDialogChangesNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("save") << "BE1";
    QTest::newRow("restore") << "LbSpeedButton1";
}

void TestBackupWindow::cancelledDialogChangesNothing() {
    QFETCH(QString, button);
    writeDataFolder();
    const QMap<QString, QByteArray> before = snapshot(data_);
    dialogs::queueAnswer(QString());
    ModalScript script;
    bool visibleAfter = false;
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(windows->Form21->findChild<QAbstractButton*>(button), Qt::LeftButton);
        visibleAfter = windows->Form21->isVisible();
        windows->Form21->close();
    });
    windows->Form21->exec();
    QVERIFY(visibleAfter);
    QCOMPARE(script.seen.size(), 0);
    QCOMPARE(dialogs::takeAsked().size(), 1);
    QCOMPARE(snapshot(data_), before);
    QCOMPARE(snapshot(archives_->path()), (QMap<QString, QByteArray>()));
}

void TestBackupWindow::saveWritesArchiveThenReports() {
    writeDataFolder();
    const QMap<QString, QByteArray> live = snapshot(data_);
    // Typed without extension: the dialog adds its default one.
    dialogs::queueAnswer(archives_->filePath("Copie"));
    ModalScript script;
    ProgressLog progress;
    clickInWindow("BE1");

    const QList<dialogs::AskedDialog> asked = dialogs::takeAsked();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].save);
    QCOMPARE(asked[0].options.title, QString("Unde salvam arhiva ?"));

    QCOMPARE(script.seen.size(), 1);
    QCOMPARE(script.seen[0].heading, QString("Informatie"));
    QCOMPARE(script.seen[0].text, QString("Salvare incheiata cu succes !"));
    QVERIFY(!script.seen[0].windowVisible); // shown after the window closed
    QVERIFY(!script.seen[0].progressVisible);
    // Two files: the last one packed shows 1 of 2.
    QCOMPARE(script.seen[0].barPosition, 1);
    QCOMPARE(script.seen[0].barMax, 2);
    QCOMPARE(progress.shown, QStringList({"Pregatesc datele...", "Salvez datele..."}));

    QCOMPARE(archiveContents(archives_->filePath("Copie.nvx")),
             (QMap<QString, QByteArray>{{"Norvix.ini", settings.toLatin1()},
                                        {"Om.dbf", clearedTable()}}));
    QCOMPARE(snapshot(data_), live);
    QVERIFY(windows->Form21->StagingFolder.isEmpty());
}

void TestBackupWindow::saveOverExistingArchive_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("DA") << "BE1" << true;
    QTest::newRow("NU") << "BE2" << false;
    QTest::newRow("closed") << "close" << false;
}

void TestBackupWindow::saveOverExistingArchive() {
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    writeDataFolder();
    const QString archive = archives_->filePath("Norvix.nvx");
    writeFile(archive, "old archive");
    dialogs::queueAnswer(archive);
    ModalScript script({answer});
    clickInWindow("BE1");

    QVERIFY(!script.seen.isEmpty());
    QCOMPARE(script.seen[0].heading, QString("Atentionare"));
    QCOMPARE(script.seen[0].text, "Vreti sa inlocuiti salvarea " + archive + "?");
    if (replaced) {
        QCOMPARE(script.seen.size(), 2);
        QCOMPARE(script.seen[1].text, QString("Salvare incheiata cu succes !"));
        QCOMPARE(archiveContents(archive).keys(), QStringList({"Norvix.ini", "Om.dbf"}));
        // The old archive, kept aside until then, is gone.
        QCOMPARE(snapshot(archives_->path()).keys(), QStringList({"Norvix.nvx"}));
    } else {
        QCOMPARE(script.seen.size(), 1);
        QCOMPARE(readFile(archive), QByteArray("old archive"));
    }
}

void TestBackupWindow::savesOverAnArchiveInTheDataFolder() {
    writeDataFolder();
    const QString archive = data_ + "/Norvix.nvx";
    dialogs::queueAnswer(archive);
    {
        ModalScript script;
        clickInWindow("BE1");
    }
    // Twice over it: the archive set aside during a save is never part of the next one.
    for (int save = 0; save < 2; ++save) {
        dialogs::queueAnswer(archive);
        ModalScript script({"BE1"});
        clickInWindow("BE1");
        QCOMPARE(script.seen.size(), 2);
        QCOMPARE(script.seen[1].text, QString("Salvare incheiata cu succes !"));
        QCOMPARE(archiveContents(archive).keys(), QStringList({"Norvix.ini", "Om.dbf"}));
    }
    QCOMPARE(snapshot(data_).keys(), QStringList({"Norvix.ini", "Norvix.nvx", "Om.dbf", "Om.mdx"}));
}

void TestBackupWindow::saveOldArchiveNotDeletable() {
    writeDataFolder();
    // A folder stands under the chosen name and holds a file: it cannot be deleted as a file.
    const QString archive = archives_->filePath("Norvix.nvx");
    QVERIFY(QDir().mkpath(archive));
    writeFile(archive + "/inside", "x");
    dialogs::queueAnswer(archive);
    ModalScript script({"BE1"});
    clickInWindow("BE1");

    QCOMPARE(script.seen.size(), 2);
    QCOMPARE(script.seen[1].heading, QString("Salvare"));
    QCOMPARE(script.seen[1].text, "Fisierul " + archive + " nu poate fi sters?");
    QVERIFY(script.seen[1].windowVisible);
    QCOMPARE(readFile(archive + "/inside"), QByteArray("x"));
}

void TestBackupWindow::failedSaveKeepsTheOldArchive() {
    writeFile(data_ + "/Om.dbf", "");
    const QString archive = archives_->filePath("Norvix.nvx");
    writeFile(archive, "old archive");
    dialogs::queueAnswer(archive);
    ModalScript script({"BE1"});
    clickInWindow("BE1");

    QCOMPARE(script.seen.size(), 2);
    QCOMPARE(script.seen[0].heading, QString("Atentionare"));
    QCOMPARE(script.seen[1].text, QString("Nu pot scrie pe harddisk!!"));
    QCOMPARE(snapshot(archives_->path()),
             (QMap<QString, QByteArray>{{"Norvix.nvx", "old archive"}}));
}

void TestBackupWindow::saveWithoutData() {
    writeFile(data_ + "/Om.dbf", "");
    const QString archive = archives_->filePath("Norvix.nvx");
    dialogs::queueAnswer(archive);
    ModalScript script;
    clickInWindow("BE1");

    QCOMPARE(script.seen.size(), 1);
    QCOMPARE(script.seen[0].heading, QString("Salvare"));
    QCOMPARE(script.seen[0].text, QString("Nu pot scrie pe harddisk!!"));
    QVERIFY(script.seen[0].windowVisible);
    QVERIFY(script.seen[0].windowEnabled);
    QVERIFY(!QFileInfo::exists(archive));
}

void TestBackupWindow::saveFailureGoesToErrorReport() {
    writeDataFolder();
    const QString archive = archives_->filePath("missing/Norvix.nvx");
    dialogs::queueAnswer(archive);
    ModalScript script;
    clickInWindow("BE1");

    QCOMPARE(script.seen.size(), 0); // no success message
    QCOMPARE(script.errorReports.size(), 1);
    QVERIFY2(script.errorReports[0].startsWith("Norvix 1.01: Nu pot crea arhiva " + archive),
             qPrintable(script.errorReports[0]));
    QVERIFY(!QFileInfo::exists(archive));
}

void TestBackupWindow::restoreMessages_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << "missing"
                             << "Eroare"
                             << "Salvarea %1 nu exista !";
    QTest::newRow("not an archive") << "text"
                                    << "Restaurare date"
                                    << "Restaurare esuata!";
    QTest::newRow("cut archive") << "cut"
                                 << "Restaurare date"
                                 << "Restaurare esuata!";
    QTest::newRow("without settings")
        << "table only"
        << "Informatie"
        << "Restaurare incheiata cu succes !\nVa rog sa porniti programul din nou !";
}

void TestBackupWindow::restoreMessages() {
    QFETCH(QString, kind);
    QFETCH(QString, heading);
    QFETCH(QString, text);
    writeDataFolder();
    writeFile(data_ + "/extra.txt", "not in the archive");
    const QMap<QString, QByteArray> before = snapshot(data_);

    const QString archive = archives_->filePath("Norvix.nvx");
    QTemporaryDir saved;
    writeFile(saved.filePath("Om.dbf"), "restored table");
    if (kind == "text") {
        writeFile(archive, settings.toLatin1());
    } else if (kind != "missing") {
        norvix::backup::writeArchive(archive, {saved.filePath("Om.dbf")});
        if (kind == "cut")
            writeFile(archive, readFile(archive).chopped(2));
    }
    dialogs::queueAnswer(archive);
    ModalScript script;
    ProgressLog progress;
    clickInWindow("LbSpeedButton1");

    const QList<dialogs::AskedDialog> asked = dialogs::takeAsked();
    QCOMPARE(asked.size(), 1);
    QVERIFY(!asked[0].save);
    QCOMPARE(asked[0].options.title, QString("Indicati salvarea precedenta Norvix."));

    QCOMPARE(script.seen.size(), 1);
    QCOMPARE(script.seen[0].heading, heading);
    QCOMPARE(script.seen[0].text, text.contains("%1") ? text.arg(archive) : text);
    QVERIFY(script.seen[0].windowVisible); // the window stays open
    QVERIFY(script.seen[0].windowEnabled);
    QVERIFY(!script.seen[0].progressVisible);
    if (kind == "table only") {
        QCOMPARE(progress.shown, QStringList({"Desfac baza de date..."}));
        QCOMPARE(script.seen[0].barPosition, 1);
        QCOMPARE(script.seen[0].barMax, 1);
        QCOMPARE(snapshot(data_), (QMap<QString, QByteArray>{{"Om.dbf", "restored table"}}));
    } else {
        QCOMPARE(snapshot(data_), before);
    }
}

void TestBackupWindow::restoreWithoutPersonTable_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("restored");
    QTest::newRow("DA") << "BE1" << true;
    QTest::newRow("NU") << "BE2" << false;
}

// An archive without the person table would empty the register: the clerk is asked first.
void TestBackupWindow::restoreWithoutPersonTable() {
    QFETCH(QString, answer);
    QFETCH(bool, restored);
    writeDataFolder();
    const QMap<QString, QByteArray> before = snapshot(data_);
    const QString archive = archives_->filePath("Norvix.nvx");
    QTemporaryDir saved;
    writeFile(saved.filePath("Norvix.ini"), "[INDEX]\r\nIDOM=9\r\n");
    norvix::backup::writeArchive(archive, {saved.filePath("Norvix.ini")});
    dialogs::queueAnswer(archive);
    ModalScript script({answer});
    clickInWindow("LbSpeedButton1");

    QVERIFY(!script.seen.isEmpty());
    QCOMPARE(script.seen[0].heading, QString("Atentionare"));
    QCOMPARE(script.seen[0].text,
             "Arhiva " + archive +
                 " nu contine tabela persoanelor (Om.dbf): dupa restaurare registrul va fi gol. "
                 "Restaurati totusi?");
    QVERIFY(!script.seen[0].progressVisible);
    if (restored) {
        QCOMPARE(script.seen.size(), 2);
        QCOMPARE(script.seen[1].heading, QString("Informatie"));
        QCOMPARE(snapshot(data_),
                 (QMap<QString, QByteArray>{{"Norvix.ini", "[INDEX]\r\nIDOM=9\r\n"}}));
    } else {
        QCOMPARE(script.seen.size(), 1);
        QCOMPARE(snapshot(data_), before);
    }
}

void TestBackupWindow::restoreWithoutStagingFolder() {
    writeDataFolder();
    const QMap<QString, QByteArray> before = snapshot(data_);
    const QString archive = archives_->filePath("Norvix.nvx");
    norvix::backup::writeArchive(archive, {data_ + "/Norvix.ini"});
    // The staging root is a link to somewhere else: it is not used.
    QVERIFY(norvix::backup::delDir(stagingRootPath()));
    QVERIFY(QFile::link(archives_->path(), stagingRootPath()));
    dialogs::queueAnswer(archive);
    ModalScript script;
    clickInWindow("LbSpeedButton1");
    QVERIFY(QFile::remove(stagingRootPath()));

    QCOMPARE(script.seen.size(), 1);
    QCOMPARE(script.seen[0].heading, QString("Salvare date"));
    QCOMPARE(script.seen[0].text, QString("Nu pot scrie pe harddisk!"));
    QCOMPARE(snapshot(data_), before);
    QCOMPARE(QDir(archives_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({"Norvix.nvx"}));
}

void TestBackupWindow::barCarriesOverFromSaveToRestore() {
    writeFile(data_ + "/a", "1");
    writeFile(data_ + "/b", "2");
    writeFile(data_ + "/c", "3");
    const QString archive = archives_->filePath("Norvix.nvx");
    dialogs::queueAnswer(archive);
    {
        ModalScript script;
        clickInWindow("BE1");
        QCOMPARE(script.seen.size(), 1);
    }
    QCOMPARE(windows->Contor->Bar->position(), 2);
    QCOMPARE(windows->Contor->Bar->max(), 3);

    // A one-entry archive: until its entry moves the bar, it shows what the save left.
    QTemporaryDir one;
    writeFile(one.filePath("Om.dbf"), "x");
    const QString single = archives_->filePath("Unu.nvx");
    norvix::backup::writeArchive(single, {one.filePath("Om.dbf")});
    dialogs::queueAnswer(single);
    ModalScript script;
    ProgressLog progress;
    clickInWindow("LbSpeedButton1");
    QCOMPARE(progress.bars, QStringList({"2/3"}));
    QCOMPARE(script.seen.size(), 1);
    QCOMPARE(script.seen[0].barPosition, 1);
    QCOMPARE(script.seen[0].barMax, 1);
}

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
