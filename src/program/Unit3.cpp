/*
 * Lays out five buttons and the date above a status line, in a window of fixed height whose width
 * follows the screen. Four of the buttons only emit a signal; ModelF closes the window. A show by
 * the program runs FormShow, which writes the date and docks the window, and moveEvent corrects
 * the width once the real frame is known. A close request ends in FormClose, which asks through
 * Erori and stops the event loop on a yes. SetAccessState switches the padlock and two of the
 * buttons.
 */
#include "Unit3.h"

#include "app/ErrorUnit.h"
#include "app/Pictures.h"
#include "platform/DateFormat.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "platform/widgets/GradientPanel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

using norvix::platform::FlatSpeedButton;
using norvix::platform::GradientPanel;

namespace {

constexpr int clientHeight = 79;
constexpr int buttonWidth = 90;
constexpr int buttonHeight = 61;
// 79 - 61 leaves 18 pixels for the status bar, so toolbar and status bar together fill the fixed
// height exactly.
constexpr int statusHeight = clientHeight - buttonHeight;

const QColor slateLight(0x4B, 0x41, 0x92);
const QColor slateDark(0x26, 0x20, 0x5A);
const QColor yellow(0xFF, 0xE0, 0x3C);

FlatSpeedButton* makeButton(const char* name, const QString& caption, const QString& hint,
                            const QPixmap& glyph, QWidget* parent) {
    auto* button = new FlatSpeedButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setGlyph(glyph);
    button->setGlyphPlacement(FlatSpeedButton::GlyphPlacement::Above);
    button->setFixedSize(buttonWidth, buttonHeight);
    button->setColors(Qt::transparent, QColor(0xFF, 0xFF, 0xFF, 0x38), yellow);
    return button;
}

// These labels only hold a pixmap for SetAccessState to read. They belong to no layout, and the
// explicit hide() keeps them hidden when the parent window is shown.
QLabel* makeHiddenPicture(const char* name, const QPixmap& picture, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(picture);
    label->setFixedSize(32, 32);
    label->hide();
    return label;
}

} // namespace

TForm3::TForm3(TErori& messages, QWidget* parent)
    : QWidget(parent)
    , Erori(&messages) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Tarvesta"));
    // CustomizeWindowHint drops the default title bar buttons, so only those listed appear; there
    // is no maximise button, which suits a window that sets its own size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedHeight(clientHeight);

    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, slateDark);
    windowPalette.setColor(QPalette::WindowText, yellow);
    setPalette(windowPalette);
    setAutoFillBackground(true);

    ToolBar1 = new GradientPanel(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setColors(slateLight, slateDark);
    ToolBar1->setFixedHeight(buttonHeight);

    MBut1 = makeButton("MBut1", QStringLiteral("Evidenta"), QStringLiteral("Evidenta analize."),
                       norvix::app::pictures::registerBook(), ToolBar1);
    MButAdm = makeButton("MButAdm", QStringLiteral("Administrare"),
                         QStringLiteral("Administrare program."), QPixmap(), ToolBar1);
    MBut3 = makeButton("MBut3", QStringLiteral("Salvare"),
                       QStringLiteral("Salvare sau restaurare date."),
                       norvix::app::pictures::backupDisk(), ToolBar1);
    ToolButton3 = makeButton("ToolButton3", QStringLiteral("Despre..."),
                             QStringLiteral("Date despre program."),
                             norvix::app::pictures::aboutSheet(), ToolBar1);
    ModelF = makeButton("ModelF", QStringLiteral("Iesire"), QStringLiteral("Inchide programul."),
                        norvix::app::pictures::exitDoor(), ToolBar1);

    // This text is only a starting value: FormShow writes the current date over it whenever the
    // program shows the window.
    Label1 = new QLabel(QStringLiteral("20.01.2007"), ToolBar1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont dateFont = Label1->font();
    dateFont.setBold(true);
    dateFont.setPixelSize(28);
    Label1->setFont(dateFont);
    QPalette datePalette = Label1->palette();
    datePalette.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(datePalette);

    Image1 = makeHiddenPicture("Image1", norvix::app::pictures::openPadlockWithKey(), this);
    Image2 = makeHiddenPicture("Image2", norvix::app::pictures::closedPadlock(), this);

    auto* buttons = new QHBoxLayout(ToolBar1);
    buttons->setContentsMargins(2, 0, 14, 0);
    buttons->setSpacing(2);
    // The order of this list is the order on screen from left to right. The stretch added after it
    // pushes the date to the right edge.
    for (FlatSpeedButton* button : {MBut1, MButAdm, MBut3, ToolButton3, ModelF})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(Label1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(statusHeight);
    StatusBar1->setStyleSheet(
        QStringLiteral("QStatusBar { background: #1C1846; border-top: 1px solid #5A50A8; }"
                       "QStatusBar::item { border: none; }"
                       "QLabel { color: #FFE03C; padding: 0 4px; }"));
    auto* statusText = new QLabel(QStringLiteral("ESC - Iesire din program"), StatusBar1);
    statusText->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(statusText, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ToolBar1);
    column->addWidget(StatusBar1);

    connect(MBut1, &FlatSpeedButton::clicked, this, &TForm3::MBut1Click);
    connect(MButAdm, &FlatSpeedButton::clicked, this, &TForm3::MButAdmClick);
    connect(MBut3, &FlatSpeedButton::clicked, this, &TForm3::MBut3Click);
    connect(ToolButton3, &FlatSpeedButton::clicked, this, &TForm3::ToolButton3Click);
    connect(ModelF, &FlatSpeedButton::clicked, this, &TForm3::ModelFClick);

    // Access starts withdrawn. The call has to come after the buttons and both padlock labels
    // exist, since SetAccessState uses them all.
    SetAccessState(false);
}

// The padlock is copied from one of the two hidden labels. MButAdm itself is left enabled in both
// states, because it is the button that asks for access.
void TForm3::SetAccessState(bool granted) {
    MButAdm->setGlyph((granted ? Image1 : Image2)->pixmap());
    MButAdm->update();
    MBut1->setEnabled(granted);
    MBut3->setEnabled(granted);
}

void TForm3::MBut1Click() {
    emit registerRequested();
}

void TForm3::MButAdmClick() {
    emit admissionRequested();
}

void TForm3::MBut3Click() {
    emit backupRequested();
}

void TForm3::ToolButton3Click() {
    emit aboutRequested();
}

void TForm3::ModelFClick() {
    // This only sends a close event; FormClose decides, and the window stays if the clerk does not
    // confirm.
    close();
}

void TForm3::showEvent(QShowEvent* event) {
    // Restoring from the task bar is not a show of the window by the program.
    if (!event->spontaneous())
        FormShow();
    QWidget::showEvent(event);
}

void TForm3::FormShow() {
    Label1->setText(norvix::platform::dates::toText(QDate::currentDate()));
    dockToScreen();
}

// Takes the width from the whole screen but the top edge from the available area, so the window
// sits below a task bar at the top. With a 1920-pixel-wide screen at the origin and a 40-pixel bar
// there, it moves to (0, 40) and remembers 1920. Without a screen, dockedWidth_ keeps its value,
// which is 0 before the first docking.
void TForm3::dockToScreen() {
    const QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target)
        return;
    dockedWidth_ = target->geometry().width();
    move(target->geometry().x(), target->availableGeometry().y());
    fitFrameToWidth();
}

void TForm3::fitFrameToWidth() {
    // The width is that of the whole window, its frame included.
    const int frame = frameGeometry().width() - width();
    // Before the window is framed the difference is 0 and the client area gets the full 1920; with
    // a frame adding 16 pixels in width it gets 1904.
    setFixedSize(dockedWidth_ - frame, clientHeight);
}

// A dockedWidth_ of 0 means not docked yet, so early moves change nothing. Comparing the frame
// with the wanted width stops the correction once it fits; without that test each move would set
// the size again.
void TForm3::moveEvent(QMoveEvent* event) {
    // A window manager reports the frame only once it has framed the window.
    if (isVisible() && dockedWidth_ > 0 && frameGeometry().width() != dockedWidth_)
        fitFrameToWidth();
    QWidget::moveEvent(event);
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event);
}

// Escape and F12 take the same path as the exit button, question included. Keys not listed go on
// to QWidget, so they can still be handled in the usual way.
void TForm3::FormKeyDown(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F12:
        close();
        break;
    case Qt::Key_F1:
        // A press of the button: nothing while "Evidenta" is disabled.
        MBut1->click();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TForm3::closeEvent(QCloseEvent* event) {
    FormClose(event);
}

void TForm3::FormClose(QCloseEvent* event) {
    // Once the clerk has said "DA", and whenever the window is not on screen, closing it is
    // the program's own doing (the application closing its windows) and asks nothing.
    if (ending_ || !isVisible()) {
        event->accept();
        return;
    }
    const quint16 answer = Erori->Mesaj(QStringLiteral("Inchidere program"),
                                        QStringLiteral("Vreti sa inchideti programul?"),
                                        TErori::mbYes | TErori::mbNo, TErori::mtConfirmation);
    // Any answer other than yes keeps the window open, including a box dismissed without a choice.
    if (answer != TErori::mrYes) {
        event->ignore();
        return;
    }
    // Set before the loop is told to stop, so that a further close event during shutdown is
    // accepted without asking a second time.
    ending_ = true;
    event->accept();
    // Accepting the event only hides the window; this call is what ends the event loop, with exit
    // code 0.
    QCoreApplication::exit(0);
}
