/*
 * Builds a fixed-size dialog out of one gradient panel that fills it, with the labels, the picture
 * and the button as children of that panel. The constructor places everything at absolute
 * coordinates, so no layout adapts to a longer text. Both title labels take their first text from
 * TForm1::VersionText and later ones through SetVersionText. The button and Escape both end in
 * close(), and a show started by the program centres the dialog on the primary screen.
 */
#include "Unit2.h"

#include "app/Pictures.h"
#include "app/Unit1.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "platform/widgets/GradientPanel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

using norvix::platform::FlatSpeedButton;
using norvix::platform::GradientPanel;

namespace {

constexpr int clientWidth = 420;
constexpr int clientHeight = 190;

QLabel* makeLabel(const char* name, const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Despre program"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(clientWidth, clientHeight);

    GradientPanel1 = new GradientPanel(this);
    GradientPanel1->setObjectName(QStringLiteral("GradientPanel1"));
    GradientPanel1->setColors(QColor(0x2E, 0x3A, 0x78), QColor(0x0A, 0x0C, 0x22));
    GradientPanel1->setGeometry(0, 0, clientWidth, clientHeight);

    // The loading sequence sets both title labels; they carry the version from the start.
    const QString version = QString::fromLatin1(TForm1::VersionText);
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPixelSize(34);
    // The shadow carries the same text 3 pixels to the right of and below the title (23, 27
    // against 20, 24). It must be created before Label2, because a later sibling is stacked above
    // an earlier one.
    Label3 = makeLabel("Label3", version, QColor(0x00, 0x00, 0x00, 0xC0), GradientPanel1);
    Label3->setFont(titleFont);
    Label3->setGeometry(23, 27, 300, 46);
    Label2 = makeLabel("Label2", version, QColor(0xFF, 0xE0, 0x3C), GradientPanel1);
    Label2->setFont(titleFont);
    Label2->setGeometry(20, 24, 300, 46);

    Label1 = makeLabel("Label1", QStringLiteral("Program pentru evidenta populatiei."), Qt::white,
                       GradientPanel1);
    QFont lineFont = font();
    lineFont.setPixelSize(14);
    Label1->setFont(lineFont);
    Label1->setGeometry(22, 80, 300, 22);

    Image1 = new QLabel(GradientPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(norvix::app::pictures::townHall());
    Image1->setGeometry(clientWidth - 84, 16, 64, 64);

    BE1 = new FlatSpeedButton(QStringLiteral("CONTINUARE"), GradientPanel1);
    BE1->setObjectName(QStringLiteral("BE1"));
    QFont buttonFont = font();
    buttonFont.setBold(true);
    BE1->setFont(buttonFont);
    BE1->setColors(QColor(0x3A, 0x4A, 0x9A), QColor(0x52, 0x66, 0xC4), Qt::white);
    BE1->setBorderColor(QColor(0x8A, 0x9A, 0xE0));
    BE1->setGeometry(clientWidth - 136, clientHeight - 46, 116, 30);
    connect(BE1, &FlatSpeedButton::clicked, this, &TForm2::BE1Click);
}

void TForm2::BE1Click() {
    close();
}

void TForm2::SetVersionText(const QString& version) {
    Label2->setText(version);
    Label3->setText(version);
}

void TForm2::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, such as a restore after minimising, and
    // leaves the dialog where the clerk put it.
    if (!event->spontaneous()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // On an available area of 1920 by 1040 at the origin the centre is (959, 519), so the
            // dialog moves to (749, 424).
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QDialog::showEvent(event);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // Other keys go to QWidget, not QDialog, so QDialog's own handling of Enter for a default
    // button never runs here.
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
