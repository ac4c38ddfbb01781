/*
 * Shows a message balloon whose tip touches the centre of a control. showBalloon() stores the
 * content, fixes the tip's screen point and picks the sides with more room; layOut() then sizes,
 * places and masks the window, and paintEvent() draws the balloon inside it. The two direction
 * flags tie these steps together, so they must be set before layOut() runs. The balloon goes away
 * on a timer or a click.
 */
#include "BalloonHint.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QVariantAnimation>

namespace norvix::platform {

namespace {

constexpr int tipHeight = 14;
constexpr int tipWidth = 16;
// Larger than the corner radius plus half the tip's width, 8 + 8 = 16, so the tip's base stays on
// the straight part of the edge.
constexpr int tipInset = 24; // from the tip to the near side of the balloon
constexpr int margin = 10;
constexpr int iconSize = 32;
constexpr int radius = 8;
constexpr int fadeSteps = 5;

} // namespace

BalloonHint::BalloonHint(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("BalloonHint"));
    // With the window flags above, this leaves the focus and the active window where they were, so
    // the clerk can go on typing in the control.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setPalette(QToolTip::palette());
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setWindowOpacity(value.toDouble()); });
}

BalloonHint::~BalloonHint() = default;

void BalloonHint::showBalloon(QWidget* control, const QString& title, const QString& text,
                              Icon icon, int preferredWidth) {
    if (control == nullptr)
        return;
    hide();
    control_ = control;
    title_ = title;
    text_ = text;
    icon_ = icon;
    QStyle::StandardPixmap standard = QStyle::SP_MessageBoxCritical;
    if (icon == Icon::Information)
        standard = QStyle::SP_MessageBoxInformation;
    else if (icon == Icon::Warning)
        standard = QStyle::SP_MessageBoxWarning;
    iconPixmap_ = icon == Icon::None
                      ? QPixmap()
                      : style()->standardIcon(standard).pixmap(QSize(iconSize, iconSize));

    // A screen point taken once: the balloon does not follow a control that moves later.
    tip_ = control->mapToGlobal(control->rect().center());
    QScreen* screen = control->screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    // Equal room, or no known screen, opens down and to the right. On a screen from 0 to 1039 a
    // tip at 300 has 739 below it and 300 above, so the body hangs beneath.
    downward_ = room.isNull() || room.bottom() - tip_.y() >= tip_.y() - room.top();
    rightward_ = room.isNull() || room.right() - tip_.x() >= tip_.x() - room.left();
    layOut(preferredWidth);

    if (animationSpeed_ > 0) {
        // Made transparent before show(), so that the balloon does not flash up at full strength
        // ahead of the fade.
        setWindowOpacity(0.0);
        // The default speed of 50 gives a fade of 250 milliseconds.
        fade_->setDuration(animationSpeed_ * fadeSteps);
        fade_->start();
    } else {
        setWindowOpacity(1.0);
    }
    show();
    raise();
    // Starting a running timer sets it back, so a balloon that replaces another gets its full
    // time.
    if (displayTime_ > 0)
        hideTimer_.start(displayTime_);
}

void BalloonHint::layOut(int preferredWidth) {
    QFont bold = font();
    bold.setBold(true);
    // 52 with an icon, 10 without one.
    const int textLeft = margin + (iconPixmap_.isNull() ? 0 : iconSize + margin);
    // For a preferred width of 300 with an icon this is 300 - 52 - 10 = 238. At 80 only 18 would
    // remain, so the minimum of 50 applies and the window grows to 52 + 50 + 10 = 112.
    const int textWidth = qMax(50, preferredWidth - textLeft - margin);
    const QRect titleBox =
        QFontMetrics(bold).boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, title_);
    const QRect textBox =
        fontMetrics().boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, text_);
    // A title 16 high and a text 32 high need 10 + 16 + 5 + 32 + 10 = 73, more than the 52 an icon
    // needs; the tip adds 14 more.
    const int bodyHeight =
        qMax(iconPixmap_.isNull() ? 0 : iconSize + 2 * margin,
             margin + titleBox.height() + margin / 2 + textBox.height() + margin);
    const QSize size(qMax(preferredWidth, textLeft + textWidth + margin), bodyHeight + tipHeight);
    const int tipX = rightward_ ? tipInset : size.width() - tipInset;
    const int tipY = downward_ ? 0 : size.height() - 1;
    resize(size);
    // Shifts the window so that its tip, wherever it sits in the window, falls on the chosen
    // screen point.
    move(tip_ - QPoint(tipX, tipY));

    QPainterPath shape;
    shape.addRoundedRect(bodyRect(), radius, radius);
    QPolygon tip;
    const int base = downward_ ? tipHeight : size.height() - tipHeight;
    tip << QPoint(tipX, tipY) << QPoint(tipX - tipWidth / 2, base)
        << QPoint(tipX + tipWidth / 2, base);
    shape.addPolygon(tip);
    // A window is a rectangle; the mask cuts away the corners and the strip beside the tip.
    setMask(QRegion(shape.simplified().toFillPolygon().toPolygon()));
    update();
}

QRect BalloonHint::bodyRect() const {
    // Leaves the tip's strip free above or below. The extra pixel taken off keeps the border,
    // drawn on the far edge, inside the window.
    return downward_ ? QRect(0, tipHeight, width() - 1, height() - tipHeight - 1)
                     : QRect(0, 0, width() - 1, height() - tipHeight - 1);
}

void BalloonHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect body = bodyRect();
    const int tipX = rightward_ ? tipInset : width() - tipInset;
    const int base = downward_ ? tipHeight : height() - tipHeight - 1;
    const int point = downward_ ? 0 : height() - 1;
    QPainterPath outline;
    outline.addRoundedRect(body, radius, radius);
    QPainterPath tip;
    tip.moveTo(tipX - tipWidth / 2, base);
    tip.lineTo(tipX, point);
    tip.lineTo(tipX + tipWidth / 2, base);
    tip.closeSubpath();
    // Joined into one path, so that the border runs around body and tip together.
    outline = outline.united(tip);
    painter.fillPath(outline, palette().color(QPalette::ToolTipBase));
    painter.setPen(QPen(palette().color(QPalette::Dark), 1));
    painter.drawPath(outline);

    int textLeft = body.left() + margin;
    if (!iconPixmap_.isNull()) {
        painter.drawPixmap(textLeft, body.top() + margin, iconPixmap_);
        textLeft += iconSize + margin;
    }
    const QRect textArea(textLeft, body.top() + margin, body.right() - margin - textLeft,
                         body.height() - 2 * margin);
    QFont bold = font();
    bold.setBold(true);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.setFont(bold);
    QRect titleBox;
    // drawText() puts the space the wrapped title took into titleBox; the text starts that height
    // plus 5 pixels lower.
    painter.drawText(textArea, Qt::TextWordWrap, title_, &titleBox);
    painter.setFont(font());
    painter.drawText(textArea.adjusted(0, titleBox.height() + margin / 2, 0, 0), Qt::TextWordWrap,
                     text_);
}

void BalloonHint::mousePressEvent(QMouseEvent*) {
    hide();
}

} // namespace norvix::platform
