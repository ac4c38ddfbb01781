/*
 * Fills itself with a gradient built afresh at every paint from two colours and a direction, so a
 * new size needs no handling of its own.
 */
#include "GradientPanel.h"

#include <QLinearGradient>
#include <QPainter>

namespace norvix::platform {

GradientPanel::GradientPanel(QWidget* parent)
    : QWidget(parent) {
    // Paints every pixel itself; nothing behind needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientPanel::setColors(const QColor& start, const QColor& end) {
    start_ = start;
    end_ = end;
    update();
}

void GradientPanel::setOrientation(Qt::Orientation orientation) {
    orientation_ = orientation;
    update();
}

void GradientPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only one coordinate differs from the origin: a vertical panel 200 high runs from (0, 0) to
    // (0, 200), whatever its width.
    const QPointF to = orientation_ == Qt::Vertical ? QPointF(0, height()) : QPointF(width(), 0);
    QLinearGradient gradient(QPointF(0, 0), to);
    gradient.setColorAt(0, start_);
    gradient.setColorAt(1, end_);
    painter.fillRect(rect(), gradient);
}

} // namespace norvix::platform
