/*
 * Runs the save and the restore from one small dialog. Each button handler asks for a file, fills
 * a set of step callbacks and hands them to the backup core, which calls back to show progress,
 * disable the window or ask a question; the outcome then becomes a message. Work runs on the
 * calling thread and events are pumped in between, so the disabled state of the window is what
 * keeps a second click or a close from cutting in.
 */
#include "Unit6.h"

#include "Unit7.h"
#include "app/ErrorUnit.h"
#include "app/Pictures.h"
#include "app/Unit1.h"
#include "backup/core/Archive.h"
#include "backup/core/Backup.h"
#include "backup/core/OutcomeMessages.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "platform/widgets/GlassProgressBar.h"
#include "platform/widgets/GradientPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>

#include <optional>

using norvix::platform::FlatSpeedButton;
using norvix::platform::GlassProgressBar;
using norvix::platform::GradientPanel;

using namespace norvix::backup;

namespace {

constexpr int clientWidth = 360;
constexpr int clientHeight = 178;
constexpr int statusHeight = 22;

FlatSpeedButton* makeButton(const char* name, const QString& caption, const QPixmap& glyph,
                            QWidget* parent) {
    auto* button = new FlatSpeedButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGlyph(glyph);
    button->setGlyphPlacement(FlatSpeedButton::GlyphPlacement::Left);
    button->setColors(QColor(0x2E, 0x40, 0x60), QColor(0x46, 0x5C, 0x84), Qt::white);
    button->setBorderColor(QColor(0x8C, 0x9C, 0xBC));
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

// Shared by the save and open dialogs, so that both filter on the same extension. The default
// suffix is there for a name typed without one.
norvix::platform::dialogs::FileDialogOptions archiveDialog(const QString& title) {
    norvix::platform::dialogs::FileDialogOptions options;
    options.title = title;
    options.filter = QStringLiteral("Arhiva Norvix|*.nvx");
    options.defaultSuffix = QStringLiteral("nvx");
    return options;
}

// An outcome of kind None shows nothing; an Error gets the error style, and what remains is shown
// as information.
void tellClerk(TErori& messages, const OutcomeMessage& message) {
    if (message.kind != OutcomeMessage::Kind::None)
        messages.Mesaj(message.heading, message.text, TErori::mbOK,
                       message.kind == OutcomeMessage::Kind::Error ? TErori::mtError
                                                                   : TErori::mtInformation);
}

// Repaints and queued input are handled inside this call, so other handlers of the program may run
// before it returns. Callers must have their state in order first.
void letMessagesRun() {
    QCoreApplication::processEvents();
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

// The three references are kept as pointers and not owned, so the objects behind them must be
// there for as long as a save or restore can run.
TForm21::TForm21(const TForm1& start, TErori& messages, TContor& progress, QWidget* parent)
    : QDialog(parent)
    , Form1(&start)
    , Erori(&messages)
    , Contor(&progress) {
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(QStringLiteral("Salvare - Restaurare"));
    // With CustomizeWindowHint the title bar carries just what is listed: a title and a close
    // button, with no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(clientWidth, clientHeight);

    GradientPanel1 = new GradientPanel(this);
    GradientPanel1->setObjectName(QStringLiteral("GradientPanel1"));
    GradientPanel1->setColors(QColor(0x6E, 0x82, 0xA8), QColor(0x24, 0x32, 0x4E));
    // There is no layout, so the sizes must add up by hand: 178 less 22 for the status bar leaves
    // 156 for the panel, and the buttons take 22 to 72 and 86 to 136 of it.
    GradientPanel1->setGeometry(0, 0, clientWidth, clientHeight - statusHeight);

    BE1 = makeButton("BE1", QStringLiteral("Salveaza baza de date"),
                     norvix::app::pictures::backupDisk(), GradientPanel1);
    BE1->setGeometry(30, 22, clientWidth - 60, 50);
    LbSpeedButton1 = makeButton("LbSpeedButton1", QStringLiteral("Restaureaza baza de date"),
                                norvix::app::pictures::registerBook(), GradientPanel1);
    LbSpeedButton1->setGeometry(30, 86, clientWidth - 60, 50);
    connect(BE1, &FlatSpeedButton::clicked, this, &TForm21::BitBtn1Click);
    connect(LbSpeedButton1, &FlatSpeedButton::clicked, this, &TForm21::BitBtn2Click);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, clientHeight - statusHeight, clientWidth, statusHeight);
    auto* status = new QLabel(QStringLiteral("ESC - Iesire"), StatusBar1);
    status->setObjectName(QStringLiteral("StatusText"));
    StatusBar1->addWidget(status, 1);

    SaveDialog1 = archiveDialog(QStringLiteral("Unde salvam arhiva ?"));
    OpenDialog1 = archiveDialog(QStringLiteral("Indicati salvarea precedenta Norvix."));
}

// Ties the core's progress callbacks to the bar of the progress window. The callbacks hold a bare
// pointer to the bar, so the result must not be used after that window is gone.
Progress TForm21::progress() const {
    Progress progress;
    GlassProgressBar* bar = Contor->Bar;
    progress.setTop = [bar](int top) {
        bar->setMax(top);
    };
    progress.setPosition = [bar](int position) {
        bar->setPosition(position);
    };
    progress.pump = letMessagesRun;
    return progress;
}

// The folder set on the start window wins; the platform's default applies while that one is empty.
// It is read at each call, so a later change counts for the next save or restore.
QString TForm21::dataFolder() const {
    if (!Form1->DataFolder.isEmpty())
        return Form1->DataFolder;
    return norvix::platform::folders::dataFolder();
}

// List is replaced on success and keeps its old content on failure. Failure covers a folder that
// is absent or has nothing to save, as well as a file that cannot be opened or whose name cannot
// be archived.
bool TForm21::IncarcaFisiere(QStringList& List, const QString& Folder) {
    const std::optional<QStringList> files = listFiles(Folder, progress());
    if (!files)
        return false;
    List = *files;
    return true;
}

void TForm21::CompressFiles(const QString& ArchiveName) {
    QStringList files;
    if (!IncarcaFisiere(files, StagingFolder))
        return;
    writeArchive(ArchiveName, files, progress());
}

// The result is inverted: true means failure. An ArchiveError is turned into that result without
// its text, while other exceptions pass through to the caller.
bool TForm21::DecompressFiles(const QString& ArchiveName, const QString& Folder) {
    try {
        extractArchive(ArchiveName, Folder, progress());
        return false;
    } catch (const ArchiveError&) {
        return true;
    }
}

// The returned path is also the key by which DelDir recognises the held folder, so callers should
// pass it back unchanged.
QString TForm21::MakeStagingCopy(const QString& Source) {
    heldStaging_ = makeStagingCopy(Source, stagingRoot(), progress());
    return heldStaging_.path();
}

// The held folder is deleted through its own object, any other through delDir. The paths are
// compared as text, so another spelling of the held path takes the second way.
bool TForm21::DelDir(const QString& Folder) {
    const bool deleted = !heldStaging_.isEmpty() && Folder == heldStaging_.path()
                             ? heldStaging_.remove()
                             : delDir(Folder);
    letMessagesRun();
    return deleted;
}

void TForm21::GolesteDir(const QString& Folder) {
    golesteDir(Folder);
}

// Settles the target first, then lets saveDataFolder do the work through the steps, and reports
// last. Cancelling the file dialog or declining the replacement ends it with nothing written.
void TForm21::BitBtn1Click() {
    const QString chosen = norvix::platform::dialogs::getSaveFileName(this, SaveDialog1).fileName;
    if (chosen.isEmpty())
        return;
    // Made absolute once, so that the question, the check and the save all mean the same file.
    const QString archive = QFileInfo(chosen).absoluteFilePath();
    // exists() follows a link and is false when its target is gone; the second test makes such a
    // link count as something to be replaced.
    if (QFileInfo::exists(archive) || QFileInfo(archive).isSymLink()) {
        if (Erori->Mesaj(QStringLiteral("Atentionare"),
                         QStringLiteral("Vreti sa inlocuiti salvarea %1?").arg(native(archive)),
                         TErori::mbYes | TErori::mbNo, TErori::mtWarning) != TErori::mrYes)
            return;
        // The earlier archive stays under its name until the new one replaces it whole.
        if (!canReplaceArchive(archive)) {
            Erori->Mesaj(QStringLiteral("Salvare"),
                         QStringLiteral("Fisierul %1 nu poate fi sters?").arg(native(archive)),
                         TErori::mbOK, TErori::mtError);
            return;
        }
    }

    SaveSteps steps;
    QStringList skipped;
    // Captures a local by reference, which holds because the steps are used during the call below,
    // while the list is still in scope.
    steps.skipping = [&skipped](const QString& name) {
        skipped << name;
    };
    steps.preparing = [this] {
        setEnabled(false);
        Contor->Descr->setText(QStringLiteral("Pregatesc datele..."));
        Contor->show();
        letMessagesRun();
        letMessagesRun();
    };
    // The window's StagingFolder follows the core's folder from here until finished clears it, and
    // CompressFiles reads its files from there.
    steps.prepared = [this](const QString& staging) {
        StagingFolder = staging;
        Contor->hide();
        setEnabled(true);
        letMessagesRun();
    };
    steps.compressing = [this] {
        Contor->Descr->setText(QStringLiteral("Salvez datele..."));
        Contor->show();
        letMessagesRun();
        setEnabled(false);
        letMessagesRun();
    };
    steps.finished = [this] {
        StagingFolder.clear();
        Contor->hide();
        // Must come before close(): closeEvent refuses while the window is disabled, and the
        // dialog would stay open.
        setEnabled(true);
        close();
        letMessagesRun();
    };

    // This starting value is not reported: either the call assigns the outcome or the handler
    // returns.
    SaveOutcome outcome = SaveOutcome::NothingListed;
    try {
        outcome = saveDataFolder(dataFolder(), archive, stagingRoot(), progress(), steps);
    } catch (...) {
        norvix::platform::Application::reportCurrentException();
        return;
    }
    tellClerk(*Erori, saveMessage(outcome, Audience::Window, dataFolder()));
    // Told after a successful save alone, as a second message. The names are joined in one line,
    // so two skipped entries a and b read "a, b".
    if (outcome == SaveOutcome::Saved && !skipped.isEmpty())
        Erori->Mesaj(QStringLiteral("Atentionare"),
                     QStringLiteral("Nu am salvat din %1 (nu sunt fisiere obisnuite): %2")
                         .arg(native(dataFolder()), skipped.join(QStringLiteral(", "))),
                     TErori::mbOK, TErori::mtWarning);
}

// Follows the same pattern as the save: pick a file, run the core with steps, report. The present
// data is replaced by restoreDataFolder, not here.
void TForm21::BitBtn2Click() {
    const QString chosen = norvix::platform::dialogs::getOpenFileName(this, OpenDialog1).fileName;
    if (chosen.isEmpty())
        return;
    const QString archive = QFileInfo(chosen).absoluteFilePath();

    RestoreSteps steps;
    steps.unpacking = [this] {
        setEnabled(false);
        setCursor(Qt::WaitCursor);
        Contor->Descr->setText(QStringLiteral("Desfac baza de date..."));
        Contor->show();
        letMessagesRun();
    };
    // Undoes what unpacking set up. Each call in it can be repeated without further effect, which
    // the handler below relies on.
    steps.unpacked = [this] {
        Contor->hide();
        unsetCursor();
        setEnabled(true);
        letMessagesRun();
    };
    // Any answer but Yes, a closed message included, gives false. The archive path is captured by
    // copy.
    steps.withoutPersonTable = [this, archive] {
        return Erori->Mesaj(QStringLiteral("Atentionare"), withoutPersonTableQuestion(archive),
                            TErori::mbYes | TErori::mbNo, TErori::mtWarning) == TErori::mrYes;
    };

    RestoreOutcome outcome = RestoreOutcome::Failed;
    try {
        outcome = restoreDataFolder(archive, dataFolder(), stagingRoot(), progress(), steps);
    } catch (...) {
        // An exception may come while the window is still disabled and the progress window shown,
        // so the undoing step is run by hand before the error is reported.
        steps.unpacked();
        norvix::platform::Application::reportCurrentException();
        return;
    }
    tellClerk(*Erori, restoreMessage(outcome, Audience::Window, archive));
}

void TForm21::closeEvent(QCloseEvent* event) {
    // Disabled, the window is at work: like any disabled window it cannot be closed then.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm21::FormKeyDown(QKeyEvent* event) {
    // Goes through close() so that closeEvent decides. QDialog's own handling of Escape rejects
    // the dialog without asking closeEvent.
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QDialog::keyPressEvent(event);
}

void TForm21::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event);
}

// Centres the window each time it is shown. On a free area of 1920 by 1040 at the origin the
// centre is (959, 519), so the 360 by 178 window goes to (779, 430).
void TForm21::showEvent(QShowEvent* event) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}
