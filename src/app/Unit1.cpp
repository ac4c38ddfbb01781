/*
 * Builds the start window and runs the loading sequence behind it: the first show starts a
 * one-second timer, and its first tick fixes the folders, settles an interrupted restore, creates
 * the person table if it is missing, records folder and version, and packs the table. The window
 * then hides and announces that loading is over. Afterwards the object serves the other windows
 * with shared routines. Those that touch the settings file need DataFolder, which stays empty
 * until the tick sets it. Sx is one query shared by table creation and the filling of lists, so
 * each use clears what the last one left.
 */
#include "Unit1.h"

#include "platform/ProgramFolder.h"
#include "platform/SaveFile.h"
#include "platform/widgets/BalloonHint.h"
#include "platform/widgets/GradientPanel.h"
#include "register/core/EntryText.h"
#include "register/core/NextIdentifier.h"
#include "register/core/RegisterFilter.h"
#include "store/DbfFile.h"
#include "store/FolderReplacement.h"
#include "store/MachineRecord.h"
#include "store/PersonTable.h"
#include "store/ProductionIndex.h"
#include "store/Query.h"
#include "store/SettingsFile.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <exception>
#include <stdexcept>

using norvix::platform::GradientPanel;

using norvix::registering::trimControls;
using norvix::store::StoreError;
namespace persontable = norvix::store::persontable;

namespace {

const QString loadingText = QStringLiteral("Incarcare date");
const QString rebuildingText = QStringLiteral("Refac bazele de date ...");
// How long the start waits for a restore of the data folder that another run has under way.
constexpr std::chrono::seconds startPatience{60};

// The size matches the geometry of Image3, so the label shows it unscaled and uncropped. The 2
// wide outline around 3 to 62 stays inside the edge.
QPixmap emblem() {
    QPixmap picture(65, 65);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient shine(QPointF(24, 22), 44);
    shine.setColorAt(0, QColor(0xff, 0xe8, 0x8a));
    shine.setColorAt(1, QColor(0xc8, 0x8a, 0x10));
    painter.setBrush(shine);
    painter.setPen(QPen(QColor(0x5a, 0x3c, 0x05), 2));
    painter.drawEllipse(QRectF(3, 3, 59, 59));
    QFont letter(QStringLiteral("Serif"), 30, QFont::Bold);
    painter.setFont(letter);
    painter.setPen(QColor(0x1c, 0x2f, 0x5e));
    painter.drawText(QRect(0, 0, 65, 65), Qt::AlignCenter, QStringLiteral("N"));
    return picture;
}

// The label belongs to parent, which deletes it. The width is a fixed 300, while the height
// follows the font, with 4 to spare.
QLabel* titleLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                   const QColor& colour, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(at);
    label->resize(300, QFontMetrics(font).height() + 4);
    return label;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvesta - Pornire"));
    setFixedSize(395, 187);
    setCursor(Qt::WaitCursor);

    GradientPanel1 = new GradientPanel(this);
    GradientPanel1->setObjectName(QStringLiteral("GradientPanel1"));
    GradientPanel1->setColors(QColor(0x1c, 0x2f, 0x5e), QColor(0x5b, 0x7f, 0xc4));
    GradientPanel1->setGeometry(rect());

    Image3 = new QLabel(GradientPanel1);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(10, 10, 65, 65);
    Image3->setPixmap(emblem());

    QFont title(font());
    title.setPointSize(22);
    title.setBold(true);
    QFont subtitle(font());
    subtitle.setPointSize(14);
    subtitle.setItalic(true);
    const QString version = QString::fromLatin1(VersionText);
    // The second label of each pair lies behind the first, offset, as its shadow.
    Label2 = titleLabel(GradientPanel1, "Label2", version, title, QColor(0x08, 0x10, 0x28),
                        QPoint(92, 16));
    // Created after Label2 because a later sibling stacks above an earlier one; swapping the two
    // calls would put the shadow on top. Label4 and Label3 follow the same order.
    Label1 = titleLabel(GradientPanel1, "Label1", version, title, QColor(0xff, 0xe0, 0x40),
                        QPoint(90, 14));
    Label4 = titleLabel(GradientPanel1, "Label4", QStringLiteral("Evidenta populatiei"), subtitle,
                        QColor(0x08, 0x10, 0x28), QPoint(92, 58));
    Label3 = titleLabel(GradientPanel1, "Label3", QStringLiteral("Evidenta populatiei"), subtitle,
                        Qt::white, QPoint(91, 57));

    Label5 = new QLabel(loadingText, GradientPanel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(15, 118, 365, 20);
    QPalette statusPalette = Label5->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::white);
    Label5->setPalette(statusPalette);

    Bar1 = new QProgressBar(GradientPanel1);
    Bar1->setObjectName(QStringLiteral("Bar1"));
    Bar1->setOrientation(Qt::Horizontal);
    Bar1->setRange(0, 100);
    Bar1->setValue(0);
    Bar1->setTextVisible(false);
    Bar1->setGeometry(15, 145, 365, 22);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    Sx = new norvix::store::Query(this);
    Sx->setObjectName(QStringLiteral("Sx"));
    // No statement run through Sx here binds a parameter; paths and conditions are joined into its
    // text.
    Sx->setParameterParsing(false);

    // It has no parent, so Qt does not free it with the window; the destructor does.
    Hint1 = new norvix::platform::BalloonHint;
    Hint1->setObjectName(QStringLiteral("Hint1"));
    Hint1->setDisplayTime(5000);
    Hint1->setAnimationSpeed(50);

    // The window's own middle is taken off the screen's to get the top left corner: on a free area
    // of 1920 by 1080 at the origin, (959, 539) less (197, 93) gives (762, 446). With no screen
    // the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm1::~TForm1() {
    delete Hint1;
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A later show must not load again. The flag is set before events are processed, since those
    // could bring another show event into this method.
    if (loadingStarted_)
        return;
    loadingStarted_ = true;
    QCoreApplication::processEvents();
    Timer1->start();
}

// Listeners get the status first, then the pending events run, repaints among them. Other handlers
// can run in here too, so callers must be in a state that allows it.
void TForm1::letMessagesRun() {
    emit loadingShown(Bar1->value(), Label5->text());
    QCoreApplication::processEvents();
}

void TForm1::Timer1Timer() {
    // Stopped before anything else: the sequence processes events as it goes, and a second tick
    // delivered there would start it again inside itself.
    Timer1->stop();
    AccessGranted = false;
    // Numbers need no setting here: the engine always shows them with "." before decimals.
    letMessagesRun();
    Bar1->setMaximum(100);
    ProgramFolder = norvix::platform::folders::programFolder();
    DataFolder = norvix::platform::folders::dataFolder();
    // mkpath also creates missing parent folders. An exception from here down to CreatePersonTable
    // leaves the method at once: the window is not hidden and loadingFinished is not emitted, so
    // the main window does not come up without a usable data folder.
    if (!QDir(DataFolder).exists() && !QDir().mkpath(DataFolder))
        throw StoreError(
            QStringLiteral("Nu pot crea dosarul %1.").arg(QDir::toNativeSeparators(DataFolder)));
    // A restore cut short is undone or finished before the table is looked for, and one under
    // way in another run is waited for: a missing table would otherwise be created afresh, an
    // empty register.
    norvix::store::finishInterruptedReplacement(DataFolder, startPatience);
    // What killed exports and saves left beside their documents holds part of the register.
    norvix::platform::removeLeftovers(DataFolder);
    norvix::platform::removeLeftovers(ProgramFolder);
    CreatePersonTable();

    // From here on the main window is shown whatever fails; the failure is reported over it.
    std::exception_ptr failure;
    // The first step that fails skips the rest of the block, so if the folder or version cannot be
    // recorded, the table is not packed in this run.
    try {
        const QString version = QString::fromLatin1(VersionText);
        emit versionShown(version);
        // The length test below keeps a lone "/" from being cut to nothing.
        QString folder = QDir::toNativeSeparators(ProgramFolder);
        // The root of a drive is the drive alone, "C:".
        if (folder.size() > 1 && folder.endsWith(QDir::separator()))
            folder.chop(1);
        WriteRegistryValue(norvix::store::machinerecord::programFolderName, folder);
        WriteRegistryValue(norvix::store::machinerecord::versionName, version);
        Label5->setText(rebuildingText);
        Bar1->setValue(50);
        letMessagesRun();
        PackPersonTable(persontable::path(DataFolder));
        Bar1->setValue(100);
        letMessagesRun();
        // Holds the full bar on the screen for a moment before the window goes.
        QThread::msleep(50);
    } catch (...) {
        // Kept as an exception_ptr, so the rethrow at the end delivers the original exception with
        // its own type.
        failure = std::current_exception();
    }
    setCursor(Qt::ArrowCursor);
    // The order matters: this window goes, loadingFinished lets the main window take its place,
    // and the events then let it paint before any failure is thrown on. The last loadingShown
    // still carries the bar as it stood: 100 after success, 50 when the pack failed.
    hide();
    emit loadingFinished();
    letMessagesRun();
    if (failure)
        std::rethrow_exception(failure);
}

// Only the presence of the table is checked; one that exists is left as it is, so this can be
// called again without harm.
void TForm1::CreatePersonTable() {
    if (persontable::exists(DataFolder))
        return;
    Sx->clearLines();
    for (const QString& line : persontable::createStatement(DataFolder))
        Sx->addLine(line);
    Sx->execute();
    QCoreApplication::processEvents();
}

// Packing rewrites the table without the records marked as deleted, hence the exclusive access.
// The inner block ends before the last processEvents, so handlers run there find the table closed,
// while those run inside the block do not.
void TForm1::PackPersonTable(const QString& TableFile) {
    QCoreApplication::processEvents();
    {
        // Closed again when the pack fails too.
        auto table =
            norvix::store::DbfFile::open(TableFile, norvix::store::DbfFile::Access::Exclusive);
        table.pack();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

QString TForm1::NextCounterValue(const QString& Key) {
    // SettingsFilePath throws while DataFolder is empty, so no counter can be advanced before the
    // loading sequence has set the folder.
    return norvix::registering::nextCounterValue(SettingsFilePath(), DataFolder, Key);
}

QString TForm1::MemoText(const QPlainTextEdit* Memo) {
    // A null memo counts as an empty one.
    return Memo == nullptr ? QString() : norvix::registering::memoText(Memo->toPlainText());
}

QString TForm1::MemoText(const QTextEdit* Memo) {
    // toPlainText drops the formatting, so both kinds of memo give the same result for the same
    // words.
    return Memo == nullptr ? QString() : norvix::registering::memoText(Memo->toPlainText());
}

void TForm1::ShowProblem(const QString& Message, QWidget* Control) {
    Hint1->showBalloon(Control, QStringLiteral("Problema !"), Message,
                       norvix::platform::BalloonHint::Icon::Error, 300);
}

QString TForm1::JoinFilterTerms(const QString& Terms) {
    return norvix::registering::joinFilterTerms(Terms);
}

// Takes the first item equal to Text apart from case: "ion" selects "Ion", but "Ion " with a
// trailing space does not. Changing the index emits the box's usual signals.
void TForm1::SelectComboItem(QComboBox* Box, const QString& Text) {
    for (int i = 0; i < Box->count(); ++i) {
        if (Box->itemText(i).compare(Text, Qt::CaseInsensitive) == 0) {
            Box->setCurrentIndex(i);
            return;
        }
    }
    Box->setCurrentIndex(-1);
    // An editable box can hold typed text that belongs to no item; it is cleared so that an
    // unknown Text leaves the box blank.
    if (Box->isEditable())
        Box->clearEditText();
}

// Appends to Box without clearing it, so a caller that wants only the new values empties it first.
// FieldName and Condition enter the statement as given, Condition without the word WHERE.
void TForm1::FillDistinctValues(QComboBox* Box, const QString& TablePath, const QString& FieldName,
                                const QString& Condition) {
    ResetQuery(Sx);
    Sx->addLine(QStringLiteral("SELECT DISTINCT ") + FieldName);
    Sx->addLine(QStringLiteral("FROM ") + persontable::quotedPath(TablePath));
    // A blank condition must drop the whole line, as WHERE with nothing after it is not valid SQL.
    if (!trimControls(Condition).isEmpty())
        Sx->addLine(QStringLiteral("WHERE ") + Condition);
    Sx->addLine(QStringLiteral("ORDER BY ") + FieldName);
    Sx->open();
    // Blank values are skipped, the rest added untrimmed: "", "Cluj", "Iasi" give two items. The
    // first item added to an empty box can already become current, so handlers of its index signal
    // may run while Sx is open and must not use Sx.
    for (Sx->first(); !Sx->atEnd(); Sx->next()) {
        const QString value = Sx->text(FieldName);
        if (!trimControls(value).isEmpty())
            Box->addItem(value);
    }
    Sx->close();
    // Selects the box's first item, which is an older one if the box was not empty before.
    Box->setCurrentIndex(Box->count() > 0 ? 0 : -1);
}

QString TForm1::CollapseSpaces(const QString& Text) {
    return norvix::registering::collapseSpaces(Text);
}

// Closes first, then removes the statement, the filter switch and the filter text, so nothing of
// the last use narrows the next. Parameter parsing stays as it was set. Query must not be null.
void TForm1::ResetQuery(norvix::store::Query* Query) {
    Query->close();
    Query->clearLines();
    Query->setFiltered(false);
    Query->setFilterText(QString());
}

void TForm1::DropProductionIndex(const QString& TableFile) {
    norvix::store::dropProductionIndex(TableFile);
    QCoreApplication::processEvents();
}

QString TForm1::SettingsFilePath() const {
    // Before the loading sequence there is no data folder; the root must never stand for it.
    if (DataFolder.isEmpty())
        throw std::logic_error("Dosarul de date nu este stabilit inca.");
    return DataFolder + QLatin1Char('/') + norvix::store::SettingsFile::fileName;
}

// A SettingsFile is made for each call, so no value is held here between calls. Like WriteSetting,
// it throws while DataFolder is empty.
QString TForm1::ReadSetting(const QString& Section, const QString& Key) const {
    return norvix::store::SettingsFile(SettingsFilePath()).read(Section, Key);
}

void TForm1::WriteSetting(const QString& Section, const QString& Key, const QString& Value) const {
    norvix::store::SettingsFile(SettingsFilePath()).write(Section, Key, Value);
}

// Unlike the settings, this does not depend on DataFolder, so it can be called before the loading
// sequence.
QString TForm1::ReadRegistryValue(const QString& Name) {
    return norvix::store::machinerecord::read(Name);
}

void TForm1::WriteRegistryValue(const QString& Name, const QString& Value) {
    norvix::store::machinerecord::write(Name, Value);
}
