/*
 * current_ is the colour the face is painted with at rest, and fade_ moves it between face_ and
 * hover_. Entering and leaving start a fade, while new colours, hiding and a change of the enabled
 * state stop it and set current_ at once. sizeHint and paintEvent each work out the layout of
 * glyph and caption, so a change to the spacing rules has to be made in both.
 */
#include "FlatSpeedButton.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVariantAnimation>

namespace norvix::platform {

namespace {

constexpr int fadeMilliseconds = 150;
constexpr int spacing = 3;

} // namespace

FlatSpeedButton::FlatSpeedButton(QWidget* parent)
    : QAbstractButton(parent)
    , fade_(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    fade_->setDuration(fadeMilliseconds);
    // Each step of the fade arrives here and is kept in current_, so a fade that is cut short
    // leaves the colour last shown.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        current_ = value.value<QColor>();
        update();
    });
}

FlatSpeedButton::FlatSpeedButton(const QString& caption, QWidget* parent)
    : FlatSpeedButton(parent) {
    setText(caption);
}

void FlatSpeedButton::setGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    updateGeometry();
    update();
}

void FlatSpeedButton::setGlyphPlacement(GlyphPlacement placement) {
    placement_ = placement;
    updateGeometry();
    update();
}

void FlatSpeedButton::setColors(const QColor& face, const QColor& hover, const QColor& text) {
    face_ = face;
    hover_ = hover;
    text_ = text;
    // A fade still running would write a mix of the old colours over the new ones.
    fade_->stop();
    current_ = underMouse() && isEnabled() ? hover_ : face_;
    update();
}

void FlatSpeedButton::setBorderColor(const QColor& border) {
    border_ = border;
    update();
}

QSize FlatSpeedButton::sizeHint() const {
    // Measured with the same mnemonic flag that the caption is drawn with, so the "&" adds no
    // width.
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    // In logical pixels: a 64-pixel glyph with a device pixel ratio of 2 counts as 32.
    const QSize glyphSize = glyph_.isNull() ? QSize() : glyph_.deviceIndependentSize().toSize();
    QSize size = textSize;
    if (!glyphSize.isEmpty()) {
        // A 32x32 glyph above a 50x16 caption needs 50 by 16 + 3 + 32 = 51, and 62x59 with the
        // margins added below.
        if (placement_ == GlyphPlacement::Above)
            size = QSize(qMax(textSize.width(), glyphSize.width()),
                         textSize.height() + spacing + glyphSize.height());
        else
            size = QSize(textSize.width() + spacing + glyphSize.width(),
                         qMax(textSize.height(), glyphSize.height()));
    }
    return size + QSize(12, 8);
}

void FlatSpeedButton::fadeTo(const QColor& target) {
    // The new fade starts from the colour now shown, so a mouse that turns back halfway causes no
    // jump. The stop is needed because start() does nothing on a running animation.
    fade_->stop();
    fade_->setStartValue(current_);
    fade_->setEndValue(target);
    fade_->start();
}

void FlatSpeedButton::enterEvent(QEnterEvent* event) {
    if (isEnabled())
        fadeTo(hover_);
    QAbstractButton::enterEvent(event);
}

void FlatSpeedButton::leaveEvent(QEvent* event) {
    fadeTo(face_);
    QAbstractButton::leaveEvent(event);
}

void FlatSpeedButton::hideEvent(QHideEvent* event) {
    // The mouse leaves a hidden window without a leave event: the next show starts at rest.
    fade_->stop();
    current_ = face_;
    QAbstractButton::hideEvent(event);
}

void FlatSpeedButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // A button disabled under the mouse must not keep its hover face.
        fade_->stop();
        current_ = isEnabled() && underMouse() ? hover_ : face_;
        update();
    }
    QAbstractButton::changeEvent(event);
}

void FlatSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side: a one-pixel pen is centred on its path, so the border then
    // covers whole pixels and is not cut at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The pressed face comes from hover_ and not from current_, so it looks the same however far
    // the fade has got.
    QColor fill = isDown() ? hover_.darker(130) : current_;
    if (fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, 3, 3);
    }
    if (border_.isValid()) {
        painter.setPen(border_);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 3, 3);
    }

    QPixmap glyph = glyph_;
    if (!glyph.isNull() && !isEnabled()) {
        QStyleOption option;
        option.initFrom(this);
        glyph = style()->generatedIconPixmap(QIcon::Disabled, glyph, &option);
    }
    const QSize glyphSize = glyph.isNull() ? QSize() : glyph.deviceIndependentSize().toSize();
    const int textFlags = Qt::TextShowMnemonic | Qt::AlignCenter;
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    // While pressed, glyph and caption move by one pixel; the face and the border stay.
    const QPoint shift = isDown() ? QPoint(1, 1) : QPoint();

    QRect glyphRect;
    QRect textRect;
    if (glyphSize.isEmpty()) {
        textRect = rect();
    } else if (placement_ == GlyphPlacement::Above) {
        // Glyph, gap and caption are centred as one block. At a height of 59, with a 32-high glyph
        // and a 16-high caption, the total is 51, the glyph starts at 4 and the caption at 39.
        const int total = glyphSize.height() + spacing + textSize.height();
        const int top = (height() - total) / 2;
        glyphRect = QRect(QPoint((width() - glyphSize.width()) / 2, top), glyphSize);
        textRect = QRect(0, top + glyphSize.height() + spacing, width(), textSize.height());
    } else {
        // The same sum sideways; each part is centred in the height by itself.
        const int total = glyphSize.width() + spacing + textSize.width();
        const int left = (width() - total) / 2;
        glyphRect = QRect(QPoint(left, (height() - glyphSize.height()) / 2), glyphSize);
        textRect = QRect(left + glyphSize.width() + spacing, 0, textSize.width(), height());
    }
    if (!glyphRect.isNull())
        painter.drawPixmap(glyphRect.translated(shift), glyph);

    QColor caption = text_;
    // Two fifths of the colour's own alpha, so 255 becomes 102 and a translucent caption fades in
    // proportion.
    if (!isEnabled())
        caption.setAlpha(caption.alpha() * 2 / 5);
    painter.setPen(caption);
    painter.setFont(font());
    painter.drawText(textRect.translated(shift), textFlags, text());
}

} // namespace norvix::platform
