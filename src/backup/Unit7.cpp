/*
 * Draws the progress window and places it. Owners write the step into Descr and drive Bar
 * directly, then show and hide the window; Arata and Distruge do the same for a waiting form and
 * belong in pairs. Each showing computes the position anew from the window given at construction.
 */
#include "Unit7.h"

#include "platform/widgets/GlassProgressBar.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

using norvix::platform::GlassProgressBar;

namespace {

constexpr int clientWidth = 329;
constexpr int clientHeight = 71;

// Light along the horizontal centre line, darkening in 32 bands towards the top and bottom
// edges.
class CentreGradient : public QWidget {
public:
    using QWidget::QWidget;

    static constexpr int steps = 32;
    const QColor centre{0xAC, 0xB8, 0xCC};
    const QColor edge{0x52, 0x66, 0x87};

protected:
    // Paints from the middle outwards, one band above and one below per pass. At a height of 71
    // half is 35.5 and a band about 1.11, so the pass with i = 31 reaches the top edge at 0.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const qreal half = height() / 2.0;
        const qreal band = half / steps;
        for (int i = 0; i < steps; ++i) {
            // Runs from 0 at the centre to 1 at the edge; the test avoids a division by zero with
            // a single step.
            const qreal t = steps > 1 ? qreal(i) / (steps - 1) : 0;
            const QColor colour =
                QColor::fromRgbF(float(centre.redF() + (edge.redF() - centre.redF()) * t),
                                 float(centre.greenF() + (edge.greenF() - centre.greenF()) * t),
                                 float(centre.blueF() + (edge.blueF() - centre.blueF()) * t));
            const qreal inner = half - (i + 1) * band;
            // The extra half pixel makes neighbouring bands overlap, so that fractional edges
            // leave no seams.
            painter.fillRect(QRectF(0, inner, width(), band + 0.5), colour);
            painter.fillRect(QRectF(0, half + i * band - 0.5, width(), band + 0.5), colour);
        }
    }
};

} // namespace

TContor::TContor(const QWidget& centre, QWidget* parent)
    : QDialog(parent)
    , centre_(&centre) {
    setObjectName(QStringLiteral("Contor"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Keeps the focus where it was when the panel appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(clientWidth, clientHeight);
    setCursor(Qt::WaitCursor);

    GP1 = new CentreGradient(this);
    GP1->setObjectName(QStringLiteral("GP1"));
    GP1->setGeometry(0, 0, clientWidth, clientHeight);

    Descr = new QLabel(GP1);
    Descr->setObjectName(QStringLiteral("Descr"));
    // Text with angle brackets is shown as written, not read as markup.
    Descr->setTextFormat(Qt::PlainText);
    Descr->setAttribute(Qt::WA_TranslucentBackground);
    Descr->move(16, 12);
    Descr->resize(clientWidth - 32, 14);
    QFont font = Descr->font();
    font.setPixelSize(11);
    font.setBold(true);
    Descr->setFont(font);
    QPalette palette = Descr->palette();
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x18, 0x30));
    Descr->setPalette(palette);

    Bar = new GlassProgressBar(GP1);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setGeometry(14, 28, 300, 24);
    Bar->setColors(QColor(0x45, 0x57, 0x74), QColor(0x00, 0x00, 0x40));
    Bar->setMax(100);
    Bar->setPosition(50);
}

void TContor::Arata(QWidget* Form) {
    Form->setEnabled(false);
    Form->setCursor(Qt::WaitCursor);
    show();
    QCoreApplication::processEvents();
}

// The form is enabled before it is activated and focused, since a disabled widget cannot take the
// focus.
void TContor::Distruge(QWidget* Form) {
    hide();
    Form->setEnabled(true);
    Form->unsetCursor();
    Form->activateWindow();
    Form->setFocus();
    QCoreApplication::processEvents();
}

void TContor::showEvent(QShowEvent* event) {
    QRect around = centre_->frameGeometry();
    // An empty frame gives no centre to use, so the primary screen's free area takes its place.
    if (around.isEmpty()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            around = screen->availableGeometry();
    }
    move(around.center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}
