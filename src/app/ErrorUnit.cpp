/*
 * Shows a message in a coloured dialog and returns which button was pressed. Mesaj is the way in:
 * it sets the texts, sizes the window to them, colours it by kind, spreads the wanted buttons over
 * the footer, then centres the window and runs it modally. Each button's handler stores its answer
 * in result_ before closing. The message is drawn by MessageText, which uses one layout routine
 * for measuring and painting, so the height reserved agrees with the lines drawn.
 */
#include "ErrorUnit.h"

#include "app/Pictures.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "platform/widgets/GradientPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using norvix::platform::FlatSpeedButton;
using norvix::platform::GradientPanel;

namespace {

constexpr int clientWidth = 345;
constexpr int clientHeight = 177;
constexpr int headerHeight = 49;
constexpr int footerHeight = 42;
constexpr int buttonWidth = 73;
constexpr int buttonHeight = 25;
constexpr int textMarginX = 10;
constexpr int textMarginY = 4;
// Room for the title bar and the border when the dialog grows to the screen's height.
constexpr int leastFrameHeight = 40;
// The width over which the buttons are spread.
constexpr int spreadWidth = 342;

// The colours of one kind of message: the two ends of the header and footer gradients, and the
// buttons at rest and under the mouse.
struct Scheme {
    QString caption;
    QColor bandLight;
    QColor bandDark;
    QColor button;
    QColor buttonHover;
};

// mtError has no case of its own: it and any unknown kind get the red scheme of the default
// branch.
Scheme schemeFor(int kind) {
    switch (kind) {
    case TErori::mtWarning:
        return {QStringLiteral("Atentie !"), QColor(0x6E, 0x80, 0x68), QColor(0x35, 0x42, 0x32),
                QColor(0x4A, 0x5A, 0x45), QColor(0x64, 0x78, 0x5C)};
    case TErori::mtInformation:
        return {QStringLiteral("Informatie"), QColor(0x3C, 0x7C, 0xE0), QColor(0x14, 0x3C, 0x90),
                QColor(0x20, 0x58, 0xC0), QColor(0x38, 0x74, 0xE0)};
    case TErori::mtConfirmation:
        return {QStringLiteral("Confirmare"), QColor(0x6A, 0x9C, 0xC8), QColor(0x2A, 0x52, 0x7A),
                QColor(0x46, 0x82, 0xB4), QColor(0x5E, 0x9A, 0xCE)};
    default:
        return {QStringLiteral("Eroare"), QColor(0xD8, 0x40, 0x36), QColor(0x80, 0x12, 0x0E),
                QColor(0xB8, 0x24, 0x1C), QColor(0xD8, 0x3C, 0x32)};
    }
}

// The message area: each line centred and wrapped at the area's width, a word longer than the
// width (a path) broken where it must, so that no part of the text is cut off.
class MessageText : public QLabel {
public:
    explicit MessageText(QWidget* parent)
        : QLabel(parent) {}

    // The height that the whole text needs in lines of `width`.
    int linesHeight(int width) const { return int(std::ceil(layOut(width, nullptr, {}))); }

protected:
    // Replaces QLabel's own painting. The first pass only measures, to find the starting height;
    // the second draws.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // The contents margins are left out, giving 345 - 20 = 325 pixels across, the same width
        // that fitToText measures with.
        const QRect area = contentsRect();
        const qreal height = layOut(area.width(), nullptr, {});
        // Centred when it fits; a text taller than the screen allows starts at the top.
        const qreal top = area.top() + std::max<qreal>(0, (area.height() - height) / 2);
        layOut(area.width(), &painter, QPointF(area.left(), top));
    }

private:
    // Lays the text out in lines of `width`, and draws them from `topLeft` when given a painter;
    // returns the height of all the lines.
    qreal layOut(qreal width, QPainter* painter, QPointF topLeft) const {
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        qreal height = 0;
        // Mesaj has already turned each line break into "\n". An empty paragraph still yields one
        // line, so blank lines keep their height.
        for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                // height runs on across paragraphs, so each line's position already holds its full
                // offset and every paragraph is drawn from the same topLeft.
                line.setPosition(QPointF(0, height));
                height += line.height();
            }
            layout.endLayout();
            if (painter)
                layout.draw(painter, topLeft);
        }
        return height;
    }
};

// Makes the message area as high as the text needs, never lower than it is drawn and never
// higher than the screen allows; the header, the footer and the buttons keep their places.
void fitToText(TErori& dialog) {
    // 177 - 49 - 42 = 86 pixels.
    const int drawnArea = clientHeight - headerHeight - footerHeight;
    // The cast relies on the constructor making Label2 a MessageText.
    const auto* text = static_cast<const MessageText*>(dialog.Label2);
    // Text 100 pixels high needs 100 + 2 * 4 = 108, more than 86, so the area grows; text of 32
    // needs 40 and stays at 86.
    int area =
        std::max(drawnArea, text->linesHeight(clientWidth - 2 * textMarginX) + 2 * textMarginY);
    const QWidget* active = QApplication::activeWindow();
    if (const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen()) {
        // A window not shown yet has no known frame, so the difference is 0 and the constant
        // stands in.
        const int frame =
            std::max(leastFrameHeight, dialog.frameGeometry().height() - dialog.height());
        // On a screen with 768 usable pixels and a frame of 40 the area stops at 768 - 40 - 49 -
        // 42 = 637. The outer max comes last, so a tiny screen cannot push it under the drawn 86.
        area = std::max(drawnArea, std::min(area, screen->availableGeometry().height() - frame -
                                                      headerHeight - footerHeight));
    }
    const int height = headerHeight + area + footerHeight;
    // An area of 108 gives a height of 49 + 108 + 42 = 199 and puts the footer at 157. The header
    // sits at the top and needs no move.
    dialog.setFixedSize(clientWidth, height);
    dialog.Label2->setGeometry(0, headerHeight, clientWidth, area);
    dialog.GradientPanel2->move(0, height - footerHeight);
}

FlatSpeedButton* makeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new FlatSpeedButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(buttonWidth, buttonHeight);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

// Uses the window's present size, so it must run after fitToText. Without a screen the window
// stays where it is.
void centreOnScreen(QWidget* window) {
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace

TErori::TErori(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Erori"));
    setWindowTitle(QStringLiteral("Eroare"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The drawn size is only a start; fitToText sets it anew for each message.
    setFixedSize(clientWidth, clientHeight);

    GradientPanel1 = new GradientPanel(this);
    GradientPanel1->setObjectName(QStringLiteral("GradientPanel1"));
    GradientPanel1->setGeometry(0, 0, clientWidth, headerHeight);

    Image1 = new QLabel(GradientPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(10, (headerHeight - 32) / 2, 32, 32);

    Label1 = new QLabel(GradientPanel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Plain text keeps "<" or "&" in a heading from being read as markup; the message label below
    // does the same.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(52, 0, clientWidth - 60, headerHeight);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont headingFont = Label1->font();
    headingFont.setBold(true);
    headingFont.setPixelSize(15);
    Label1->setFont(headingFont);
    QPalette headingPalette = Label1->palette();
    headingPalette.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(headingPalette);

    Label2 = new MessageText(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(0, headerHeight, clientWidth, clientHeight - headerHeight - footerHeight);
    Label2->setContentsMargins(textMarginX, textMarginY, textMarginX, textMarginY);
    Label2->setAutoFillBackground(true);
    QPalette textPalette = Label2->palette();
    textPalette.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xF9));
    textPalette.setColor(QPalette::WindowText, QColor(0x1E, 0x1E, 0x28));
    Label2->setPalette(textPalette);
    QFont textFont = Label2->font();
    textFont.setPixelSize(13);
    Label2->setFont(textFont);

    GradientPanel2 = new GradientPanel(this);
    GradientPanel2->setObjectName(QStringLiteral("GradientPanel2"));
    GradientPanel2->setGeometry(0, clientHeight - footerHeight, clientWidth, footerHeight);

    BE1 = makeButton("BE1", QStringLiteral("DA"), GradientPanel2);
    BE2 = makeButton("BE2", QStringLiteral("NU"), GradientPanel2);
    BE3 = makeButton("BE3", QStringLiteral("RENUNT"), GradientPanel2);
    BE4 = makeButton("BE4", QStringLiteral("OK"), GradientPanel2);
    // Pairs each button with the value that Mesaj returns for it; layOutButtons pairs the same
    // buttons with the mb flags that ask for them, so a new button has to be added to both.
    const std::pair<FlatSpeedButton*, quint16> results[] = {
        {BE1, mrYes}, {BE2, mrNo}, {BE3, mrCancel}, {BE4, mrOk}};
    for (const auto& [button, result] : results) {
        // accept() merely ends exec(), even for "NU" and "RENUNT"; the answer travels in result_.
        connect(button, &FlatSpeedButton::clicked, this, [this, result = result] {
            result_ = result;
            accept();
        });
    }

    // Needs the panels, the icon label and all four buttons, so it comes last.
    dressFor(mtError);
}

// The footer takes the header's two colours in reverse order. Mesaj calls this for each message,
// because the dialog keeps the colours of the previous one.
void TErori::dressFor(int kind) {
    const Scheme scheme = schemeFor(kind);
    setWindowTitle(scheme.caption);
    Image1->setPixmap(norvix::app::pictures::messageIcon(kind));
    GradientPanel1->setColors(scheme.bandLight, scheme.bandDark);
    GradientPanel2->setColors(scheme.bandDark, scheme.bandLight);
    for (FlatSpeedButton* button : {BE1, BE2, BE3, BE4}) {
        button->setColors(scheme.button, scheme.buttonHover, Qt::white);
        button->setBorderColor(scheme.bandLight.lighter(130));
    }
}

// Shows the buttons asked for in the fixed order DA, NU, RENUNT, OK and hides the others; shown
// returns how many there are.
void TErori::layOutButtons(quint16 buttons, int& shown) {
    const std::pair<FlatSpeedButton*, quint16> order[] = {
        {BE1, mbYes}, {BE2, mbNo}, {BE3, mbCancel}, {BE4, mbOK}};
    shown = 0;
    for (const auto& [button, member] : order)
        shown += (buttons & member) ? 1 : 0;
    // Leaving early spares Mesaj nothing to show but hidden buttons, and it reads the 0 as a sign
    // not to open the window.
    if (shown == 0) {
        for (const auto& entry : order)
            entry.first->hide();
        return;
    }
    // Equal gaps go before, between and after the buttons. For two: (342 - 146) / 3 = 65, so they
    // start at 65 and at 2 * 65 + 73 = 203. For one, 269 / 2 gives 134.
    const int gap = (spreadWidth - buttonWidth * shown) / (shown + 1);
    const int top = (footerHeight - buttonHeight) / 2;
    int k = 0;
    for (const auto& [button, member] : order) {
        const bool wanted = buttons & member;
        button->setVisible(wanted);
        if (wanted) {
            // k counts only the visible buttons, so a hidden one leaves no hole in the row.
            ++k;
            button->move(k * gap + (k - 1) * buttonWidth, top);
        }
    }
}

quint16 TErori::Mesaj(const QString& heading, const QString& text, quint16 buttons, int kind) {
    // A call made while this dialog is up (from a timer, or from work that lets messages run)
    // gets a dialog of its own, so that neither call dresses the other's.
    if (isVisible()) {
        // Lives on the stack until its own exec() returns; a further call to the outer dialog
        // meanwhile makes another one.
        TErori nested;
        return nested.Mesaj(heading, text, buttons, kind);
    }

    // Set before each run, so closing by Escape or the title bar gives mrCancel and not the
    // previous answer.
    result_ = mrCancel;
    Label1->setText(heading);
    QString lines = text;
    // The pair must go first: replacing single "\r" beforehand would turn "A\r\nB" into "A\n\nB",
    // with a blank line too many.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Label2->setText(lines);
    // Measures Label2, so the text has to be set by now.
    fitToText(*this);
    dressFor(kind);
    int shown = 0;
    layOutButtons(buttons, shown);
    // With no known button requested the caller gets mrCancel at once and no window appears.
    if (shown == 0)
        return mrCancel;

    centreOnScreen(this);
    exec();
    return result_;
}

void TErori::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses no button: a question is answered only deliberately.
        break;
    default:
        // Skips QDialog's own handler, which has its own treatment of keys such as Enter and
        // Escape.
        QWidget::keyPressEvent(event);
    }
}
