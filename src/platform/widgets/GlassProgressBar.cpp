/*
 * Keeps a top value and a position and paints them as a filled field. percent() brings both to a
 * whole number, and the caption and the painted width both use it, so they agree and the bar grows
 * in hundredths of its width. The setters only store and ask for a repaint.
 */
#include "GlassProgressBar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace norvix::platform {

namespace {

// The cylinder: darker at the rims, a bright reflection above the middle.
QLinearGradient glass(const QRectF& area, const QColor& base) {
    // Runs over the full height of the area, which field and bar share, so their reflections line
    // up.
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0.0, base.lighter(170));
    gradient.setColorAt(0.35, base.lighter(125));
    gradient.setColorAt(0.5, base);
    gradient.setColorAt(1.0, base.darker(160));
    return gradient;
}

} // namespace

GlassProgressBar::GlassProgressBar(QWidget* parent)
    : QWidget(parent) {
    // The corners outside the rounded field are not painted here, so the background must be drawn
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void GlassProgressBar::setMax(int max) {
    if (max_ == max)
        return;
    max_ = max;
    update();
}

void GlassProgressBar::setPosition(int position) {
    if (position_ == position)
        return;
    position_ = position;
    update();
}

int GlassProgressBar::percent() const {
    if (max_ <= 0 || position_ <= 0)
        return 0;
    if (position_ >= max_)
        return 100;
    // 2 of 3 gives 200 / 3 = 66. In plain int the product would overflow for positions above
    // 21474836.
    return int(qint64(position_) * 100 / max_);
}

QString GlassProgressBar::text() const {
    return QStringLiteral("%1%").arg(percent());
}

void GlassProgressBar::setColors(const QColor& bar, const QColor& field) {
    bar_ = bar;
    field_ = field;
    update();
}

QSize GlassProgressBar::sizeHint() const {
    return {300, 24};
}

void GlassProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // At a height of 24 the area is 23 high and the radius 8; below 16 it is half the height,
    // which makes round ends.
    const qreal radius = qMin(area.height() / 2, 8.0);

    QPainterPath field;
    field.addRoundedRect(area, radius, radius);
    painter.fillPath(field, glass(area, field_));

    const qreal filled = area.width() * percent() / 100.0;
    if (filled > 0) {
        painter.save();
        // A very narrow bar gets smaller corners than the field and would stick out of its rounded
        // end without the clip. The restore lifts the clip again, so that the outline is drawn in
        // its full width.
        painter.setClipPath(field);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(area.left(), area.top(), filled, area.height()), radius, radius);
        painter.fillPath(bar, glass(area, bar_));
        painter.restore();
    }
    painter.setPen(QPen(field_.darker(200), 1));
    painter.drawPath(field);

    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace norvix::platform
