/*
 * Drives the register window's grid export the way a clerk would, through its button, the format
 * dialog, the save dialog and message boxes, then checks the files, clipboard text, questions and
 * notices that result. The helpers share one global fixture, which init() builds with three
 * persons before a test and cleanup() takes down after it. Since dialogs and boxes block the code
 * that opens them, a test first arranges the answer and then triggers the export. Values are
 * mostly collected in lambdas while the register is open and compared once it has closed.
 */
#include "LibreOffice.h"
#include "RegisterFixture.h"

#include "export/mxDBGridExport.h"
#include "export/mxExportProgress.h"
#include "export/mxExportSelect.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "platform/widgets/ShellOpen.h"
#include "register/EvidenteU.h"
#include "store/Query.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using norvix::testing::person;
using norvix::testing::PersonRecord;
using norvix::testing::Sex;

using namespace norvix::exporting;
namespace dialogs = norvix::platform::dialogs;
namespace shell = norvix::platform::shell;

namespace {

// The program folder and the windows of the running test.
std::unique_ptr<RegisterFixture> fixture;

// Reaches through the global fixture, so it may be called only between init() and cleanup(). The
// dialog belongs to the exporter rather than to one export, which lets tests compare its widgets
// after it has closed.
Tfrm_Selection& formatDialog() {
    return *fixture->Evidente->Exp1->selectionDialog();
}

QStringList comboItems(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// What the format dialog shows, read when it comes up: the format, the style, the icon and
// which radio buttons can be used.
struct DialogState {
    QString format;
    bool viewChecked = false;
    bool fileChecked = false;
    bool radiosEnabled = false;
    int icon = -1;
};

// Fills the struct by position, so the order here has to follow the order of its fields. The radio
// buttons count as enabled only if both are.
DialogState stateOf(const Tfrm_Selection& dialog) {
    return {dialog.SelectionCombo->currentText(), dialog.rdo_View->isChecked(),
            dialog.rdo_File->isChecked(),
            dialog.rdo_View->isEnabled() && dialog.rdo_File->isEnabled(), dialog.iconIndex};
}

// Presses the register's export button; once the format dialog is up, `choose` makes the
// clerk's choices in it and the dialog is confirmed (or cancelled).
void exportThroughButton(const std::function<void(Tfrm_Selection&)>& choose, bool confirm = true) {
    // The handler has to be in place before the click below, because that click brings up the
    // dialog. It captures by value, so it keeps its own copies of the choices until it runs.
    RegisterFixture::whenModal(&formatDialog(), [choose, confirm] {
        Tfrm_Selection& dialog = formatDialog();
        choose(dialog);
        QTest::mouseClick(confirm ? dialog.btn_Selection : dialog.btn_Cancel, Qt::LeftButton);
    });
    // When this returns with the dialog done, callers read the results at once, without a wait of
    // their own.
    QTest::mouseClick(fixture->Evidente->LbSpeedButton3, Qt::LeftButton);
}

void chooseFormat(Tfrm_Selection& dialog, const QString& label) {
    const int index = dialog.SelectionCombo->findText(label);
    // A failed check returns from this helper only: the test is marked as failed, but the calling
    // lambda goes on with the format that was selected before.
    QVERIFY2(index >= 0, qPrintable(label));
    dialog.SelectionCombo->setCurrentIndex(index);
}

// Answers the next message box with its first button, noting its title, text and buttons,
// and then what `alsoNote` gives while it is up.
void answerMessageBox(QStringList& seen, const std::function<QString()>& alsoNote = {}) {
    // The guard owns the timer and is the context of the connection, so deleting it ends both. As
    // a child of the application it is also freed at exit if no box ever comes up.
    auto* guard = new QObject(qApp);
    QTimer* timer = new QTimer(guard);
    // The list is captured by reference and must outlive the box; the extra note function is
    // copied.
    QObject::connect(timer, &QTimer::timeout, guard, [guard, &seen, alsoNote] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The format dialog can be the active modal window too. The cast gives null for it, so the
        // tick passes and the next one looks again.
        if (box == nullptr)
            return;
        QStringList buttons;
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        // One entry per box, such as "Norvix 1.01 | Tabelul a fost copiat in Clipboard! | OK". A
        // further entry follows if there is an extra note.
        seen << box->windowTitle() + " | " + box->text() + " | " + buttons.join(u',');
        if (alsoNote)
            seen << alsoNote();
        // The click closes the box, so it comes after everything that reads from it.
        box->buttons().first()->click();
        guard->deleteLater();
    });
    // The timer fires every 10 ms, also inside the event loop that a modal box runs, which is how
    // a blocking box gets its answer.
    timer->start(10);
}

// Read before and after an export to see whether the register still stands on the same person.
QString currentId() {
    return fixture->Evidente->Ox->text(QStringLiteral("IDOM"));
}

// Sorted by name, so the result can be compared with a literal list. Subfolders are left out, and
// a missing folder gives an empty list.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A file that is missing or cannot be opened gives the same empty result as an empty file, so a
// check for emptiness needs another one that the file exists.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs init() and cleanup() around each test slot, and once per row for a test that has a
// matching _data slot. No test depends on persons or files left by another.
class TestRegisterExport : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> viewFolder;

private slots:
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        // The first name has letters outside Latin-1, to show that texts keep their characters in
        // the exports. The number of persons is also the expected maximum of the progress bar.
        const QList<PersonRecord> persons = {
            person(1, QStringLiteral("ŞTEFĂNESCU ŢUŢU"), QStringLiteral("ÎNTORSURA"), Sex::Male,
                   QDate(1950, 3, 1), QDate(2020, 4, 2), QStringLiteral("vezi dosarul, fila 3")),
            person(2, QStringLiteral("POPESCU ANA"), QStringLiteral("BRAN"), Sex::Female,
                   QDate(1984, 7, 9)),
            person(3, QStringLiteral("IONESCU VASILE"), QStringLiteral("BRAN"), Sex::Male,
                   QDate(1990, 1, 1), QDate(), QStringLiteral("007")),
        };
        for (const PersonRecord& person : persons)
            fixture->addPerson(person);
        // A fresh, empty folder for documents exported to view, so their numbering starts at ZEP1
        // unless a test puts a file there first.
        viewFolder = std::make_unique<QTemporaryDir>();
        fixture->Evidente->Exp1->SetTempDir(viewFolder->path());
        shell::recordOpenings(true);
        // Taking a list also empties it. The results are dropped here so that openings and save
        // dialogs from an earlier test are not counted in this one.
        shell::takeOpened();
        dialogs::takeAsked();
    }

    // Runs after a failed test as well. Dropping the temporary folder deletes the exported
    // documents in it.
    void cleanup() {
        shell::recordOpenings(false);
        viewFolder.reset();
        fixture.reset();
    }

    // The dialog as the register's stored settings open it, and what each format makes of it.
    void theFormatDialog() {
        QList<DialogState> shown;
        QStringList items;
        QString title, groupTitle, exportText, cancelText, viewText, fileText;
        QSize size;
        bool onTop = false;
        fixture->withRegisterOpen([&] {
            exportThroughButton(
                [&](Tfrm_Selection& dialog) {
                    title = dialog.windowTitle();
                    size = dialog.size();
                    onTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                    groupTitle = dialog.GroupBox->title();
                    exportText = dialog.btn_Selection->text();
                    cancelText = dialog.btn_Cancel->text();
                    viewText = dialog.rdo_View->text();
                    fileText = dialog.rdo_File->text();
                    items = comboItems(dialog.SelectionCombo);
                    shown << stateOf(dialog);
                    // The first state was noted before this loop, so the state of format i ends up
                    // at position i + 1.
                    for (const QString& label : items) {
                        chooseFormat(dialog, label);
                        shown << stateOf(dialog);
                    }
                },
                false);
        });

        // The checks stand outside the lambdas because a failing QCOMPARE returns only from the
        // function it is written in; inside, it would leave the lambda and let the test go on.
        QCOMPARE(title, QStringLiteral("Export Grila"));
        QCOMPARE(size, QSize(322, 123));
        QVERIFY(onTop);
        QCOMPARE(groupTitle, QStringLiteral(" Formatul e&xportat: "));
        QCOMPARE(exportText, QStringLiteral("&Export"));
        QCOMPARE(cancelText, QStringLiteral("&Renunt"));
        QCOMPARE(viewText, QStringLiteral("&Numai vizualizare"));
        QCOMPARE(fileText, QStringLiteral("Export &in fisier"));
        // The order counts as well: the expected icons below are matched to the formats by
        // position.
        QCOMPARE(items, (QStringList{"HTML", "Microsoft Word", "Microsoft Excel", "Text",
                                     "Rich Text", "Comma-Separated Text", "Tab-Separated Text",
                                     "Data Interchange Format", "SYLK Format", "Clipboard",
                                     "Microsoft Excel 2007 (xlsx)"}));
        // As opened: the spreadsheet, to view.
        QCOMPARE(shown[0].format, QStringLiteral("Microsoft Excel"));
        QVERIFY(shown[0].viewChecked && !shown[0].fileChecked && shown[0].radiosEnabled);
        QCOMPARE(shown[0].icon, 5);
        // One icon per format in list order. For i = 2, "Microsoft Excel" is compared with
        // shown[3] and icon 5. The tab-separated, interchange and SYLK formats share icon 6, so
        // eleven formats need nine pictures.
        const int icons[] = {2, 4, 5, 3, 0, 1, 6, 6, 6, 7, 8};
        for (int i = 0; i < items.size(); ++i) {
            const DialogState& state = shown[i + 1];
            QCOMPARE(state.format, items[i]);
            QCOMPARE(state.icon, icons[i]);
            // The clipboard has neither a file to name nor a document to open, so it is the one
            // format that disables the choice between the two.
            QCOMPARE(state.radiosEnabled, items[i] != QStringLiteral("Clipboard"));
        }
        // The cancelled dialog wrote and opened nothing, and asked for no file.
        QCOMPARE(filesIn(viewFolder->path()), QStringList());
        QCOMPARE(shell::takeOpened(), QStringList());
        QVERIFY(dialogs::takeAsked().isEmpty());
    }

    // Every picture is drawn, and no two formats look alike.
    void thePicturesDiffer() {
        QList<QImage> pictures;
        // Indexes 0 to 8 cover the icons that the format dialog test expects.
        for (int index = 0; index < 9; ++index) {
            const QImage picture = formatPicture(index).toImage();
            QCOMPARE(picture.size(), QSize(31, 31));
            // QImage compares by pixels, so two separately drawn but identical pictures would be
            // caught. The check has to come before the picture joins the list, or it would find
            // itself.
            QVERIFY(!pictures.contains(picture));
            pictures << picture;
        }
    }

    // The stored settings, confirmed at once: a spreadsheet named ZEP with the first free
    // number, opened for viewing, without a question; the grid stays on its person.
    void viewStyleThroughTheButton() {
        // Occupies the first number with an empty file, so the export has to move on to ZEP2.
        QFile taken(viewFolder->path() + "/ZEP1.XLS");
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        QString standingOn, afterwards;
        // Both start with values that the checks reject, so the test cannot pass if the lambda
        // never sets them.
        int progressMaximum = -1;
        bool progressShown = true;
        fixture->withRegisterOpen([&] {
            // The middle one of three rows, so an export that left the grid on its first or last
            // person would show.
            fixture->Evidente->SMDBGrid3->setCurrentIndex(
                fixture->Evidente->SMDBGrid3->model()->index(1, 0));
            standingOn = currentId();
            // Choosing nothing confirms the dialog just as it opened: Microsoft Excel, to view.
            exportThroughButton([](Tfrm_Selection&) {});
            afterwards = currentId();
            progressMaximum = fixture->Evidente->Exp1->progressWindow()->ProgressBar->maximum();
            progressShown = fixture->Evidente->Exp1->progressWindow()->isVisible();
        });

        const QString written = viewFolder->path() + "/ZEP2.XLS";
        QCOMPARE(filesIn(viewFolder->path()), (QStringList{"ZEP1.XLS", "ZEP2.XLS"}));
        QCOMPARE(shell::takeOpened(), QStringList{written});
        // A workbook in its compound document, the name among its texts in UTF-16.
        QVERIFY(contentOf(written).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
        QVERIFY(contentOf(written).contains(QByteArray(
            QStringEncoder(QStringEncoder::Utf16LE)(QStringLiteral("ŞTEFĂNESCU ŢUŢU")))));
        // The occupied file is still empty, so it was neither overwritten nor appended to; the
        // folder listing above shows that it still exists.
        QCOMPARE(contentOf(taken.fileName()), QByteArray());
        QVERIFY(dialogs::takeAsked().isEmpty());
        QCOMPARE(afterwards, standingOn);
        QCOMPARE(progressMaximum, 3);
        QVERIFY(!progressShown);
    }

    // The keyboard: the Alt letter opens the dialog, every opening starts in the list (also
    // after a radio button had the focus), an arrow key chooses the next format, Escape
    // leaves without an export.
    void theKeyboard() {
        QList<QWidget*> focused;
        QStringList formats;
        fixture->withRegisterOpen([&] {
            // The first opening moves the focus to a radio button and cancels, which sets up the
            // case that the second opening checks.
            exportThroughButton(
                [](Tfrm_Selection& dialog) {
                    QTest::mouseClick(dialog.rdo_File, Qt::LeftButton); // takes the focus
                    QCOMPARE(dialog.focusWidget(), dialog.rdo_File);
                },
                false);
            bool opened = false;
            RegisterFixture::whenModal(&formatDialog(), [&] {
                opened = true;
                QWidget* focus = formatDialog().focusWidget();
                focused << focus;
                // The list opens on "Microsoft Excel", so one step down gives "Text". If the focus
                // were still on a radio button, this key would not change the format.
                QTest::keyClick(focus, Qt::Key_Down);
                formats << formatDialog().SelectionCombo->currentText();
                QTest::keyClick(focus, Qt::Key_Escape);
            });
            // Without an active window, QApplication::focusWidget() is null and the key below
            // would have no target.
            fixture->Evidente->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(fixture->Evidente.get()));
            // A mnemonic presses its button a moment later, as a click that shows.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
            // Keeps processing events until the delayed click has opened the dialog and the
            // handler has run. The handler's references to local variables therefore stay valid.
            QTRY_VERIFY(opened);
        });
        QCOMPARE(focused, QList<QWidget*>{formatDialog().SelectionCombo});
        QCOMPARE(formats, QStringList{"Text"});
        // The radio button clicked in the first dialog has set the style, and leaving both dialogs
        // without an export did not undo it.
        QCOMPARE(fixture->Evidente->Exp1->ExportStyle, xsFile);
        QCOMPARE(filesIn(viewFolder->path()), QStringList());
        QVERIFY(dialogs::takeAsked().isEmpty());
    }

    // File style: the save dialog once, in the program's folder with the format's filter; the
    // next export in the run writes beside it with its own extension, asking nothing, and
    // again over its own file; a file the clerk did not choose is replaced only after a DA.
    void fileStyleAsksOnceAndBeforeReplacing() {
        // The name without an extension. The exports below add their own in capitals: lista.CSV,
        // lista.TXT and lista.HTML.
        const QString chosen = norvix::platform::folders::programFolder() + "/lista";
        const QString html = chosen + ".HTML";
        QFile earlier(html);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("pagina veche");
        earlier.close();
        QList<dialogs::AskedDialog> asked;
        QString question;
        QByteArray keptHtml;
        fixture->withRegisterOpen([&] {
            // One answer is queued for five exports, because only the first is expected to ask for
            // a name.
            dialogs::queueAnswer(chosen + ".csv");
            exportThroughButton([](Tfrm_Selection& dialog) {
                chooseFormat(dialog, "Comma-Separated Text");
                QTest::mouseClick(dialog.rdo_File, Qt::LeftButton);
            });
            // Taken now so that the check after the next two exports sees only what those two
            // asked.
            asked = dialogs::takeAsked();
            // The first round creates lista.TXT and the second writes over it. The file style
            // stays from the export before, so the radio button is not clicked again.
            for (int i = 0; i < 2; ++i)
                exportThroughButton([](Tfrm_Selection& dialog) { chooseFormat(dialog, "Text"); });
            QVERIFY(dialogs::takeAsked().isEmpty());

            // The reply must be arranged before the export that raises the question. NU has to
            // leave the earlier page as it was, so its content is read before the second try.
            fixture->answerMessage(QStringLiteral("NU"), &question);
            exportThroughButton([](Tfrm_Selection& dialog) { chooseFormat(dialog, "HTML"); });
            keptHtml = contentOf(html);
            fixture->answerMessage(QStringLiteral("DA"));
            exportThroughButton([](Tfrm_Selection& dialog) { chooseFormat(dialog, "HTML"); });
        });

        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].save);
        QCOMPARE(asked[0].options.title, QStringLiteral("Save document"));
        QCOMPARE(asked[0].options.filter, QStringLiteral("CSV (Comma delimited) (*.csv)|*.CSV"));
        QCOMPARE(asked[0].options.directory, norvix::platform::folders::programFolder());
        QVERIFY(asked[0].options.overwritePrompt);
        QCOMPARE(question, QStringLiteral("Fisierul %1 exista deja. Il inlocuim?")
                               .arg(QDir::toNativeSeparators(html)));
        QCOMPARE(keptHtml, QByteArray("pagina veche"));
        QVERIFY(contentOf(html).contains("POPESCU ANA"));
        // The header line starts with an empty cell, hence the comma before the first title.
        QVERIFY(contentOf(chosen + ".CSV").startsWith(",\"Numele si prenumele\","));
        QVERIFY(contentOf(chosen + ".TXT").contains("IONESCU VASILE"));
        // In file style the documents are written but not opened.
        QCOMPARE(shell::takeOpened(), QStringList());
    }

    void cancelledSaveDialogWritesNothing() {
        const QStringList before = filesIn(norvix::platform::folders::programFolder());
        // A start value other than empty, so the later check proves that the name was really read
        // from the exporter.
        QString fileName = QStringLiteral("unset");
        fixture->withRegisterOpen([&] {
            // The empty answer stands for a save dialog that the clerk cancels.
            dialogs::queueAnswer(QString());
            exportThroughButton(
                [](Tfrm_Selection& dialog) { QTest::mouseClick(dialog.rdo_File, Qt::LeftButton); });
            fileName = fixture->Evidente->Exp1->FileName;
        });
        QCOMPARE(dialogs::takeAsked().size(), 1);
        QCOMPARE(fileName, QString());
        QCOMPARE(filesIn(norvix::platform::folders::programFolder()), before);
        QCOMPARE(filesIn(viewFolder->path()), QStringList());
    }

    // The clipboard: no file, no save dialog, nothing opened, the text and the notice.
    void clipboardThroughTheButton() {
        QStringList messages;
        fixture->withRegisterOpen([&] {
            // Notes the progress window while the notice is up, to show that it is already closed
            // by then and not only after the clerk presses OK.
            answerMessageBox(messages, [] {
                return fixture->Evidente->Exp1->progressWindow()->isVisible() ? "progress shown"
                                                                              : "progress closed";
            });
            exportThroughButton([](Tfrm_Selection& dialog) {
                chooseFormat(dialog, "Clipboard");
                QTest::mouseClick(dialog.rdo_File, Qt::LeftButton); // disabled: no effect
            });
        });
        QCOMPARE(messages, (QStringList{"Norvix 1.01 | Tabelul a fost copiat in Clipboard! | OK",
                                        "progress closed"}));
        const QString text = QGuiApplication::clipboard()->text();
        QVERIFY(text.contains(QStringLiteral("ŞTEFĂNESCU ŢUŢU")));
        QVERIFY(text.contains(QStringLiteral("POPESCU ANA")));
        // Confirms that the click on the disabled radio button did not switch the style.
        QCOMPARE(fixture->Evidente->Exp1->ExportStyle, xsView);
        QCOMPARE(filesIn(viewFolder->path()), QStringList());
        QVERIFY(dialogs::takeAsked().isEmpty());
        QCOMPARE(shell::takeOpened(), QStringList());
    }

    // A target that cannot be written reaches the clerk through the general error report,
    // naming the file, and leaves nothing behind.
    void unwritableTargetIsReported() {
        // This folder is never created, so a file in it cannot be opened for writing.
        const QString folder = norvix::platform::folders::programFolder() + "/lipsa";
        QStringList messages;
        fixture->withRegisterOpen([&] {
            // With a name already set, the file style goes straight to writing without the save
            // dialog.
            fixture->Evidente->Exp1->FileName = folder + "/lista";
            answerMessageBox(messages);
            exportThroughButton([](Tfrm_Selection& dialog) {
                chooseFormat(dialog, "Text");
                QTest::mouseClick(dialog.rdo_File, Qt::LeftButton);
            });
        });
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith("Norvix 1.01 | "), qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(QDir::toNativeSeparators(folder + "/lista.TXT")),
                 qPrintable(messages[0]));
        // The failed export must not create the missing folder either.
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(dialogs::takeAsked().isEmpty());
    }

    // A name that fails is forgotten: the next export asks for a name again and writes there.
    // The message names the file and why it could not be written.
    void failedFileChoiceIsForgotten_data() {
        QTest::addColumn<QString>("name");  // of the folder, from the program's folder
        QTest::addColumn<QString>("cause"); // %1: that folder
        QTest::newRow("missing folder") << "lipsa"
                                        << "dosarul %1 nu exista";
        // The test creates a plain file of this name, so the path leads through something that is
        // not a folder.
        QTest::newRow("a file in the path") << "fisier"
                                            << "%1 nu este un dosar";
#ifdef Q_OS_LINUX
        // A folder of the system that takes no file, whoever asks.
        QTest::newRow("system folder") << "/proc"
                                       << "in dosarul %1 nu se p";
#endif
    }
    void failedFileChoiceIsForgotten() {
        QFETCH(QString, name);
        QFETCH(QString, cause);
        const QString program = norvix::platform::folders::programFolder();
        // filePath() puts a relative name under the program's folder but returns an absolute one
        // such as /proc unchanged, so the rows can hold either kind.
        const QString folder = QDir(program).filePath(name);
        cause = cause.arg(QDir::toNativeSeparators(folder));
        QFile file(program + "/fisier");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QStringList messages;
        QString keptName = QStringLiteral("unset");
        fixture->withRegisterOpen([&] {
            dialogs::queueAnswer(folder + "/lista.txt");
            answerMessageBox(messages);
            exportThroughButton([](Tfrm_Selection& dialog) {
                chooseFormat(dialog, "Text");
                QTest::mouseClick(dialog.rdo_File, Qt::LeftButton);
            });
            // Read between the two exports, since the second one sets a name again.
            keptName = fixture->Evidente->Exp1->FileName;
            dialogs::queueAnswer(program + "/lista.txt");
            // The file style is still set and the name is gone, so this export uses up the second
            // queued answer. That makes two save dialogs in all.
            exportThroughButton([](Tfrm_Selection& dialog) { chooseFormat(dialog, "Text"); });
        });
        QCOMPARE(dialogs::takeAsked().size(), 2);
        QCOMPARE(keptName, QString());
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(QDir::toNativeSeparators(folder + "/lista.TXT")),
                 qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(cause), qPrintable(messages[0]));
        QVERIFY(contentOf(program + "/lista.TXT").contains("IONESCU VASILE"));
        // The exporter keeps the name as the clerk gave it, with .txt, while the file on disk gets
        // the format's own .TXT.
        QCOMPARE(fixture->Evidente->Exp1->FileName, program + "/lista.txt");
    }

    // The text and the tab-separated text share their extension: one does not replace what
    // the other wrote in this run without a question. Written again by its own format, a
    // file is replaced without one.
    void anotherFormatsFileIsAskedAbout() {
        const QString program = norvix::platform::folders::programFolder();
        const QString shared = program + "/registru.TXT";
        QString afterTab, tabAgain, afterText;
        QByteArray afterNo;
        // Leaves the radio buttons alone and relies on the file style set by the first export
        // below.
        const auto exportAs = [](const char* label) {
            exportThroughButton([label](Tfrm_Selection& dialog) { chooseFormat(dialog, label); });
        };
        fixture->withRegisterOpen([&] {
            // The first export only fixes the base name registru. The text export then creates
            // registru.TXT, which the later ones compete for.
            dialogs::queueAnswer(program + "/registru.csv");
            exportThroughButton([](Tfrm_Selection& dialog) {
                chooseFormat(dialog, "Comma-Separated Text");
                QTest::mouseClick(dialog.rdo_File, Qt::LeftButton);
            });
            exportAs("Text");
            fixture->answerMessage(QStringLiteral("NU"), &afterTab);
            exportAs("Tab-Separated Text");
            // Read before the DA below replaces the file, to keep proof of what NU left in place.
            afterNo = contentOf(shared);
            fixture->answerMessage(QStringLiteral("DA"), &tabAgain);
            exportAs("Tab-Separated Text");
            exportAs("Tab-Separated Text"); // its own file again: no question
            fixture->answerMessage(QStringLiteral("NU"), &afterText);
            exportAs("Text");
        });
        const QStringList questions{afterTab, tabAgain, afterText};
        const QString asked = QStringLiteral("Fisierul %1 exista deja. Il inlocuim?")
                                  .arg(QDir::toNativeSeparators(shared));
        QCOMPARE(questions, (QStringList{asked, asked, asked}));
        QVERIFY(afterNo.contains("IONESCU VASILE"));
        // A tab tells the two formats apart: none after NU means the plain text is still there,
        // and one at the end means the tab-separated version replaced it and the last NU kept it.
        QVERIFY(!afterNo.contains('\t'));
        QVERIFY(contentOf(shared).contains('\t'));
        QVERIFY(contentOf(shared).contains("IONESCU VASILE"));
        QCOMPARE(dialogs::takeAsked().size(), 1);
    }

    // The desktop has no program for the type: the clerk learns that the document was
    // written, and where.
    void failedOpenActionIsNoticed() {
        // Openings are still recorded but reported as failed, so the test does not depend on the
        // programs installed on the machine.
        shell::failRecordedOpenings(true);
        QString notice;
        fixture->withRegisterOpen([&] {
            fixture->answerMessage(QStringLiteral("OK"), &notice);
            exportThroughButton([](Tfrm_Selection&) {});
        });
        const QString written = viewFolder->path() + "/ZEP1.XLS";
        // The opening was tried exactly once, and the document stays on disk after it failed.
        QCOMPARE(shell::takeOpened(), QStringList{written});
        QVERIFY(QFileInfo::exists(written));
        QCOMPARE(notice, QStringLiteral("Documentul a fost scris in %1, dar nu exista un program "
                                        "care sa deschida acest tip de fisier.")
                             .arg(QDir::toNativeSeparators(written)));
    }

    // The workbook is the line after the ten, reached with the arrow keys, and written in
    // either style; LibreOffice reads the persons back.
    void theWorkbookThroughTheKeyboard_data() {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("view") << false;
        QTest::newRow("file") << true;
    }
    void theWorkbookThroughTheKeyboard() {
        QFETCH(bool, toFile);
        const QString chosen = norvix::platform::folders::programFolder() + "/registru.xlsx";
        QString reached;
        int icon = -1;
        fixture->withRegisterOpen([&] {
            // Queued in file style only, since an export to view never asks for a name.
            if (toFile)
                dialogs::queueAnswer(chosen);
            RegisterFixture::whenModal(&formatDialog(), [&, toFile] {
                Tfrm_Selection& dialog = formatDialog();
                if (toFile)
                    QTest::mouseClick(dialog.rdo_File, Qt::LeftButton);
                // The click on the radio button took the focus, so it is put back on the list
                // before the arrow keys.
                dialog.SelectionCombo->setFocus();
                // Pressing Down as many times as there are entries reaches the last one from any
                // start, because the list stops at its end. From position 2 of eleven, eight
                // presses move and three do nothing.
                for (int i = 0; i < dialog.SelectionCombo->count(); ++i)
                    QTest::keyClick(dialog.SelectionCombo, Qt::Key_Down);
                reached = dialog.SelectionCombo->currentText();
                icon = dialog.iconIndex;
                // Return confirms the dialog from the keyboard. The format and icon are noted
                // before it, while the dialog is still up.
                QTest::keyClick(dialog.SelectionCombo, Qt::Key_Return);
            });
            fixture->Evidente->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(fixture->Evidente.get()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(!reached.isEmpty());
        });
        QCOMPARE(reached, QStringLiteral("Microsoft Excel 2007 (xlsx)"));
        QCOMPARE(icon, 8);
        QString written;
        if (toFile) {
            const QList<dialogs::AskedDialog> asked = dialogs::takeAsked();
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked[0].options.filter, QStringLiteral("Excel Workbook (*.xlsx)|*.XLSX"));
            // Dropping the last four characters of registru.xlsx leaves "registru.", to which the
            // extension is added in capitals as the exporter writes it.
            written = chosen.chopped(4) + "XLSX";
        } else {
            written = viewFolder->path() + "/ZEP1.XLSX";
            QCOMPARE(filesIn(viewFolder->path()), QStringList{"ZEP1.XLSX"});
            QCOMPARE(shell::takeOpened(), QStringList{written});
        }
        // Converting to CSV with a separate program shows that the workbook can be read by others,
        // not just that a file exists.
        const auto csv =
            norvix::testing::convertWithLibreOffice(written, norvix::testing::csvFilter());
        QVERIFY2(csv.ok(), qPrintable(csv.error));
        const QString text = QString::fromUtf8(csv.bytes);
        QVERIFY2(text.contains(QStringLiteral("ŞTEFĂNESCU ŢUŢU")), qPrintable(text));
        // The first person's date, QDate(1950, 3, 1), in day.month.year form.
        QVERIFY(text.contains(QStringLiteral("01.03.1950")));
        QVERIFY(text.contains(QStringLiteral("POPESCU ANA")));
    }
};

// Supplies main() with the QApplication that the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_MAIN(TestRegisterExport)
#include "tst_registerexport.moc"
