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

DialogState stateOf(const Tfrm_Selection& dialog) {
    return {dialog.SelectionCombo->currentText(), dialog.rdo_View->isChecked(),
            dialog.rdo_File->isChecked(),
            dialog.rdo_View->isEnabled() && dialog.rdo_File->isEnabled(), dialog.iconIndex};
}

// Presses the register's export button; once the format dialog is up, `choose` makes the
// clerk's choices in it and the dialog is confirmed (or cancelled).
void exportThroughButton(const std::function<void(Tfrm_Selection&)>& choose, bool confirm = true) {
    RegisterFixture::whenModal(&formatDialog(), [choose, confirm] {
        Tfrm_Selection& dialog = formatDialog();
        choose(dialog);
        QTest::mouseClick(confirm ? dialog.btn_Selection : dialog.btn_Cancel, Qt::LeftButton);
    });
    QTest::mouseClick(fixture->Evidente->LbSpeedButton3, Qt::LeftButton);
}

void chooseFormat(Tfrm_Selection& dialog, const QString& label) {
    const int index = dialog.SelectionCombo->findText(label);
    QVERIFY2(index >= 0, qPrintable(label));
    dialog.SelectionCombo->setCurrentIndex(index);
}

// Answers the next message box with its first button, noting its title, text and buttons,
// and then what `alsoNote` gives while it is up.
void answerMessageBox(QStringList& seen, const std::function<QString()>& alsoNote = {}) {
    auto* guard = new QObject(qApp);
    QTimer* timer = new QTimer(guard);
    QObject::connect(timer, &QTimer::timeout, guard, [guard, &seen, alsoNote] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        QStringList buttons;
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        seen << box->windowTitle() + " | " + box->text() + " | " + buttons.join(u',');
        if (alsoNote)
            seen << alsoNote();
        box->buttons().first()->click();
        guard->deleteLater();
    });
    timer->start(10);
}

QString currentId() {
    return fixture->Evidente->Ox->text(QStringLiteral("IDOM"));
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRegisterExport : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> viewFolder;

private slots:
    void init() {
        fixture = std::make_unique<RegisterFixture>();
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
        viewFolder = std::make_unique<QTemporaryDir>();
        fixture->Evidente->Exp1->SetTempDir(viewFolder->path());
        shell::recordOpenings(true);
        shell::takeOpened();
        dialogs::takeAsked();
    }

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
                    for (const QString& label : items) {
                        chooseFormat(dialog, label);
                        shown << stateOf(dialog);
                    }
                },
                false);
        });

        QCOMPARE(title, QStringLiteral("Export Grila"));
        QCOMPARE(size, QSize(322, 123));
        QVERIFY(onTop);
        QCOMPARE(groupTitle, QStringLiteral(" Formatul e&xportat: "));
        QCOMPARE(exportText, QStringLiteral("&Export"));
        QCOMPARE(cancelText, QStringLiteral("&Renunt"));
        QCOMPARE(viewText, QStringLiteral("&Numai vizualizare"));
        QCOMPARE(fileText, QStringLiteral("Export &in fisier"));
        QCOMPARE(items, (QStringList{"HTML", "Microsoft Word", "Microsoft Excel", "Text",
                                     "Rich Text", "Comma-Separated Text", "Tab-Separated Text",
                                     "Data Interchange Format", "SYLK Format", "Clipboard"}));
        // As opened: the spreadsheet, to view.
        QCOMPARE(shown[0].format, QStringLiteral("Microsoft Excel"));
        QVERIFY(shown[0].viewChecked && !shown[0].fileChecked && shown[0].radiosEnabled);
        QCOMPARE(shown[0].icon, 5);
        const int icons[] = {2, 4, 5, 3, 0, 1, 6, 6, 6, 7};
        for (int i = 0; i < items.size(); ++i) {
            const DialogState& state = shown[i + 1];
            QCOMPARE(state.format, items[i]);
            QCOMPARE(state.icon, icons[i]);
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
        for (int index = 0; index < 8; ++index) {
            const QImage picture = formatPicture(index).toImage();
            QCOMPARE(picture.size(), QSize(31, 31));
            QVERIFY(!pictures.contains(picture));
            pictures << picture;
        }
    }

    // The stored settings, confirmed at once: a spreadsheet named ZEP with the first free
    // number, opened for viewing, without a question; the grid stays on its person.
    void viewStyleThroughTheButton() {
        QFile taken(viewFolder->path() + "/ZEP1.XLS");
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        QString standingOn, afterwards;
        int progressMaximum = -1;
        bool progressShown = true;
        fixture->withRegisterOpen([&] {
            fixture->Evidente->SMDBGrid3->setCurrentIndex(
                fixture->Evidente->SMDBGrid3->model()->index(1, 0));
            standingOn = currentId();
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
                QTest::keyClick(focus, Qt::Key_Down);
                formats << formatDialog().SelectionCombo->currentText();
                QTest::keyClick(focus, Qt::Key_Escape);
            });
            fixture->Evidente->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(fixture->Evidente.get()));
            // A mnemonic presses its button a moment later, as a click that shows.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(opened);
        });
        QCOMPARE(focused, QList<QWidget*>{formatDialog().SelectionCombo});
        QCOMPARE(formats, QStringList{"Text"});
        QCOMPARE(fixture->Evidente->Exp1->ExportStyle, xsFile);
        QCOMPARE(filesIn(viewFolder->path()), QStringList());
        QVERIFY(dialogs::takeAsked().isEmpty());
    }

    // File style: the save dialog once, in the program's folder with the format's filter; the
    // next export in the run writes beside it with its own extension, asking nothing, and
    // again over its own file; a file the clerk did not choose is replaced only after a DA.
    void fileStyleAsksOnceAndBeforeReplacing() {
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
            dialogs::queueAnswer(chosen + ".csv");
            exportThroughButton([](Tfrm_Selection& dialog) {
                chooseFormat(dialog, "Comma-Separated Text");
                QTest::mouseClick(dialog.rdo_File, Qt::LeftButton);
            });
            asked = dialogs::takeAsked();
            for (int i = 0; i < 2; ++i)
                exportThroughButton([](Tfrm_Selection& dialog) { chooseFormat(dialog, "Text"); });
            QVERIFY(dialogs::takeAsked().isEmpty());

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
        QVERIFY(contentOf(chosen + ".CSV").startsWith(",\"Numele si prenumele\","));
        QVERIFY(contentOf(chosen + ".TXT").contains("IONESCU VASILE"));
        QCOMPARE(shell::takeOpened(), QStringList());
    }

    void cancelledSaveDialogWritesNothing() {
        const QStringList before = filesIn(norvix::platform::folders::programFolder());
        QString fileName = QStringLiteral("unset");
        fixture->withRegisterOpen([&] {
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
        QCOMPARE(fixture->Evidente->Exp1->ExportStyle, xsView);
        QCOMPARE(filesIn(viewFolder->path()), QStringList());
        QVERIFY(dialogs::takeAsked().isEmpty());
        QCOMPARE(shell::takeOpened(), QStringList());
    }

    // A target that cannot be written reaches the clerk through the general error report,
    // naming the file, and leaves nothing behind.
    void unwritableTargetIsReported() {
        const QString folder = norvix::platform::folders::programFolder() + "/lipsa";
        QStringList messages;
        fixture->withRegisterOpen([&] {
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
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(dialogs::takeAsked().isEmpty());
    }
};

QTEST_MAIN(TestRegisterExport)
#include "tst_registerexport.moc"
