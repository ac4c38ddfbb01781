/*
 * Paints every picture in code, on a transparent square pixmap, each time it is asked for; nothing
 * is cached. Each picture function hands draw a lambda, and draw prepares the pixmap and the
 * painter and runs it. Shapes are painted back to front, so the order of the calls decides what
 * covers what. The helpers leave their pen and brush set on the painter, so the code after a
 * helper sets its own before it draws.
 */
#include "Pictures.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace norvix::app::pictures {

namespace {

QPixmap draw(int size, const std::function<void(QPainter&)>& paint) {
    // The application's ratio is the highest among the screens, so the picture has enough pixels
    // for the sharpest one. Without an application object the ratio falls back to 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap is sized in device pixels and then told its ratio, so the lambdas keep working in
    // logical units: at ratio 1.5 a size of 32 gives 48 by 48 pixels, still drawn on as 32 by 32.
    // The ratio has to be set before the painter is opened on the pixmap.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it must be cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return pixmap;
}

// top and bottom are positions on the canvas, not parts of the filled shape, so they should match
// the shape's own extent. Beyond them the end colours simply continue.
QLinearGradient vertical(qreal top, qreal bottom, const QColor& light, const QColor& dark) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, light);
    gradient.setColorAt(1, dark);
    return gradient;
}

void disc(QPainter& p, const QRectF& area, const QColor& light, const QColor& dark) {
    QRadialGradient gradient(area.center() - QPointF(area.width() / 5, area.height() / 5),
                             area.width() * 0.7);
    gradient.setColorAt(0, light);
    gradient.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(140), 1));
    p.setBrush(gradient);
    p.drawEllipse(area);
}

// The size is in pixels, not points, so the glyph keeps its proportion to the canvas whatever the
// screen's DPI.
void letter(QPainter& p, const QRectF& area, const QString& text, int pixelSize,
            const QColor& colour) {
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(area, Qt::AlignCenter, text);
}

// The "i" of information, drawn as shapes so that it looks the same with any font.
void informationMark(QPainter& p, const QPointF& centre, qreal scale, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // All offsets grow with scale from the centre: the dot spans 10 to 5.6 above it, the stem 3.5
    // above to 9 below. The corner radius of the stem stays 1 at any scale.
    p.drawEllipse(
        QRectF(centre.x() - 2.2 * scale, centre.y() - 10 * scale, 4.4 * scale, 4.4 * scale));
    p.drawRoundedRect(
        QRectF(centre.x() - 2 * scale, centre.y() - 3.5 * scale, 4 * scale, 12.5 * scale), 1, 1);
}

// Shared by both padlocks and called after the shackle: the body starts at 14.5 and so covers the
// shackle ends that reach down to 15.
void padlockBody(QPainter& p) {
    p.setPen(QPen(QColor(0x7A, 0x55, 0x08), 1));
    p.setBrush(vertical(14, 30, QColor(0xFF, 0xE0, 0x70), QColor(0xC8, 0x8A, 0x10)));
    p.drawRoundedRect(QRectF(6.5, 14.5, 19, 15), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4A, 0x33, 0x05));
    p.drawEllipse(QRectF(14, 18.5, 4, 4));
    p.drawRect(QRectF(15.2, 21, 1.6, 5));
}

QPen shacklePen() {
    QPen pen(QColor(0xB8, 0xBE, 0xC8), 3.2);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

QPixmap registerBook() {
    return draw(32, [](QPainter& p) {
        // Pages seen from the side, then the cover with a person on it.
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.setBrush(QColor(0xF4, 0xF1, 0xE6));
        // The .5 coordinates centre a 1 wide outline on a pixel row at ratio 1, which keeps it
        // sharp. The spine below has no outline and uses whole numbers instead.
        p.drawRoundedRect(QRectF(8.5, 4.5, 19, 25), 1.5, 1.5);
        p.setPen(QPen(QColor(0x1D, 0x3A, 0x7A), 1));
        p.setBrush(vertical(3, 28, QColor(0x4F, 0x7D, 0xD8), QColor(0x1F, 0x3E, 0x8C)));
        p.drawRoundedRect(QRectF(4.5, 2.5, 20, 25), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x14, 0x2A, 0x60));
        p.drawRect(QRectF(5, 3, 3, 24));
        p.setBrush(QColor(0xFF, 0xE0, 0x70));
        p.drawEllipse(QRectF(13, 7, 6, 6));
        QPainterPath shoulders;
        shoulders.moveTo(10.5, 21);
        // The curve reaches only three quarters of the way to its control points, so the shoulders
        // peak at about 16.1, not 14.5, and leave a gap below the head, which ends at 13.
        shoulders.cubicTo(10.5, 14.5, 21.5, 14.5, 21.5, 21);
        shoulders.closeSubpath();
        p.drawPath(shoulders);
        p.setPen(QPen(QColor(0xFF, 0xE0, 0x70), 1.2));
        p.drawLine(QPointF(11, 24), QPointF(21, 24));
    });
}

QPixmap closedPadlock() {
    return draw(32, [](QPainter& p) {
        p.setPen(shacklePen());
        p.setBrush(Qt::NoBrush);
        QPainterPath shackle;
        shackle.moveTo(10.5, 15);
        shackle.lineTo(10.5, 10);
        // Angles run counter-clockwise from three o'clock, so 180 with a sweep of -180 goes from
        // the left end over the top to the right. The arc starts at (10.5, 10), just where the
        // line before it ended.
        shackle.arcTo(QRectF(10.5, 4, 11, 12), 180, -180);
        shackle.lineTo(21.5, 15);
        p.drawPath(shackle);
        padlockBody(p);
    });
}

QPixmap openPadlockWithKey() {
    return draw(32, [](QPainter& p) {
        // The shackle is lifted and swung open; the key lies in front.
        p.setPen(shacklePen());
        p.setBrush(Qt::NoBrush);
        QPainterPath shackle;
        shackle.moveTo(21.5, 15);
        shackle.lineTo(21.5, 7);
        // The arc starts at (21.5, 6), so arcTo first joins it to the line's end at 7. The far leg
        // stops at 9, well above the body's top at 14.5, and that makes the lock look open.
        shackle.arcTo(QRectF(21.5, 1, 9, 10), 180, -180);
        shackle.lineTo(30.5, 9);
        p.drawPath(shackle);
        padlockBody(p);

        // The key is drawn along its own x axis, bow left of the origin and shaft to 13, then
        // placed by the transform. With y pointing down, -35 degrees lifts the tip, to about
        // (19.6, 17.5). The gradient turns with it.
        p.save();
        p.translate(9, 25);
        p.rotate(-35);
        p.setPen(QPen(QColor(0x5A, 0x5A, 0x5A), 1));
        p.setBrush(vertical(-4, 4, QColor(0xF0, 0xF0, 0xF0), QColor(0x9A, 0xA0, 0xA8)));
        p.drawEllipse(QRectF(-8, -4, 8, 8));
        p.drawRect(QRectF(0, -1.2, 13, 2.4));
        p.drawRect(QRectF(9, 1.2, 1.8, 2.5));
        p.drawRect(QRectF(11.5, 1.2, 1.5, 2));
        p.setBrush(QColor(0x30, 0x30, 0x30));
        p.drawEllipse(QRectF(-6, -1.3, 2.6, 2.6));
        p.restore();
    });
}

QPixmap backupDisk() {
    return draw(32, [](QPainter& p) {
        QPainterPath body;
        body.moveTo(4.5, 4.5);
        body.lineTo(24.5, 4.5);
        body.lineTo(28.5, 8.5);
        body.lineTo(28.5, 28.5);
        body.lineTo(4.5, 28.5);
        body.closeSubpath();
        p.setPen(QPen(QColor(0x10, 0x20, 0x40), 1));
        p.setBrush(vertical(4, 28, QColor(0x3A, 0x5A, 0x9A), QColor(0x1A, 0x2A, 0x55)));
        p.drawPath(body);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC8, 0xCE, 0xD8));
        p.drawRect(QRectF(9, 5, 13, 8));
        p.setBrush(QColor(0x1A, 0x2A, 0x55));
        p.drawRect(QRectF(17.5, 6.5, 3, 5));
        p.setBrush(QColor(0xF6, 0xF6, 0xF2));
        p.drawRect(QRectF(8, 17, 17, 11));
        // A green arrow round the label: the data goes out and comes back.
        QPen arrow(QColor(0x1E, 0x9E, 0x3A), 2.2);
        arrow.setCapStyle(Qt::RoundCap);
        p.setPen(arrow);
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree: from 30 degrees, 280 counter-clockwise,
        // leaving a gap of 80 on the right. The arrowhead below covers the arc's start, near
        // (20.8, 20.5).
        p.drawArc(QRectF(11.5, 18.5, 10, 8), 30 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1E, 0x9E, 0x3A));
        p.drawPolygon(QPolygonF({QPointF(20, 17), QPointF(24, 20.5), QPointF(19, 22.5)}));
    });
}

QPixmap aboutSheet() {
    return draw(32, [](QPainter& p) {
        QPainterPath sheet;
        sheet.moveTo(6.5, 2.5);
        sheet.lineTo(20.5, 2.5);
        sheet.lineTo(26.5, 8.5);
        sheet.lineTo(26.5, 29.5);
        sheet.lineTo(6.5, 29.5);
        sheet.closeSubpath();
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
        p.setBrush(QColor(0xFA, 0xFA, 0xF6));
        p.drawPath(sheet);
        p.setBrush(QColor(0xD8, 0xD8, 0xD0));
        p.drawPolygon(QPolygonF({QPointF(20.5, 2.5), QPointF(20.5, 8.5), QPointF(26.5, 8.5)}));
        p.setPen(QPen(QColor(0xA0, 0xA8, 0xB8), 1));
        for (int y = 12; y <= 16; y += 4)
            p.drawLine(QPointF(9.5, y + 0.5), QPointF(23.5, y + 0.5));
        disc(p, QRectF(13.5, 16.5, 14, 14), QColor(0x6A, 0xC8, 0xF0), QColor(0x10, 0x6A, 0xB0));
        // The mark reaches 10 units up but only 9 down, so its centre lies a little below the
        // disc's, at 23.8 instead of 23.5. At scale 0.55 it spans 18.3 to 28.75, the middle of the
        // disc.
        informationMark(p, QPointF(20.5, 23.8), 0.55, Qt::white);
    });
}

QPixmap exitDoor() {
    return draw(32, [](QPainter& p) {
        p.setPen(QPen(QColor(0x3A, 0x2A, 0x1A), 1));
        p.setBrush(QColor(0x2A, 0x22, 0x1A));
        p.drawRect(QRectF(5.5, 3.5, 15, 26));
        // The door stands open towards the viewer.
        p.setBrush(vertical(3, 30, QColor(0xC8, 0x8A, 0x4A), QColor(0x8A, 0x55, 0x22)));
        // The leaf shares the frame's left edge as its hinge; its free edge reaches down to 31,
        // below the frame's 29.5, which brings it nearer to the viewer.
        p.drawPolygon(QPolygonF(
            {QPointF(5.5, 3.5), QPointF(13.5, 6.5), QPointF(13.5, 31), QPointF(5.5, 29.5)}));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xE0, 0x70));
        p.drawEllipse(QRectF(10.5, 17, 2, 2));
        p.setBrush(QColor(0xE0, 0x30, 0x20));
        p.drawPolygon(QPolygonF({QPointF(17, 14), QPointF(24, 14), QPointF(24, 10), QPointF(31, 17),
                                 QPointF(24, 24), QPointF(24, 20), QPointF(17, 20)}));
    });
}

QPixmap townHall() {
    return draw(64, [](QPainter& p) {
        const QColor stone(0xF2, 0xEC, 0xDC);
        const QColor shade(0xB8, 0xAE, 0x94);
        p.setPen(QPen(QColor(0x5A, 0x50, 0x3A), 1));
        // Flag on the roof, in the colours of the country.
        p.drawLine(QPointF(32, 4), QPointF(32, 17));
        p.setPen(Qt::NoPen);
        const QColor flag[] = {QColor(0x00, 0x2B, 0x7F), QColor(0xFC, 0xD1, 0x16),
                               QColor(0xCE, 0x11, 0x26)};
        // Without a pen the stripes meet exactly, at 32.5, 36.5 and 40.5. The outline pen has to
        // be set again afterwards.
        for (int i = 0; i < 3; ++i) {
            p.setBrush(flag[i]);
            p.drawRect(QRectF(32.5 + i * 4, 4, 4, 7));
        }
        p.setPen(QPen(QColor(0x5A, 0x50, 0x3A), 1));
        p.setBrush(vertical(16, 28, stone, shade));
        // Painted after the flagpole, whose foot at 17 disappears behind the top of the gable at
        // 16.
        p.drawPolygon(QPolygonF({QPointF(6, 28), QPointF(32, 16), QPointF(58, 28)}));
        p.setBrush(stone);
        p.drawRect(QRectF(8.5, 28.5, 47, 4));
        // Five columns 9.5 apart, from 11.5 to 54, which keeps them under the beam that spans 8.5
        // to 55.5.
        for (int i = 0; i < 5; ++i) {
            p.setBrush(vertical(33, 52, stone, shade));
            p.drawRect(QRectF(11.5 + i * 9.5, 33.5, 4.5, 18));
        }
        p.setBrush(stone);
        p.drawRect(QRectF(6.5, 52.5, 51, 4));
        p.drawRect(QRectF(3.5, 56.5, 57, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3A, 0x2A, 0x1A));
        p.drawEllipse(QRectF(29, 20.5, 6, 6));
    });
}

QPixmap messageIcon(int kind) {
    switch (kind) {
    case 0:
        return draw(32, [](QPainter& p) {
            QPainterPath triangle;
            triangle.moveTo(16, 2.5);
            triangle.lineTo(30.5, 28.5);
            triangle.lineTo(1.5, 28.5);
            triangle.closeSubpath();
            p.setPen(
                QPen(QColor(0x80, 0x60, 0x00), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(vertical(2, 29, QColor(0xFF, 0xE8, 0x60), QColor(0xF0, 0xB0, 0x00)));
            p.drawPath(triangle);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x20, 0x20, 0x20));
            p.drawRoundedRect(QRectF(14.3, 10, 3.4, 11), 1.5, 1.5);
            p.drawEllipse(QRectF(14.2, 22.5, 3.6, 3.6));
        });
    case 2:
        return draw(32, [](QPainter& p) {
            disc(p, QRectF(1.5, 1.5, 29, 29), QColor(0x7A, 0xB8, 0xFF), QColor(0x10, 0x50, 0xC0));
            informationMark(p, QPointF(16, 16.5), 1.0, Qt::white);
        });
    case 3:
        return draw(32, [](QPainter& p) {
            disc(p, QRectF(1.5, 1.5, 29, 29), QColor(0x9A, 0xC0, 0xE0), QColor(0x2A, 0x5A, 0x8A));
            letter(p, QRectF(1.5, 1.5, 29, 29), QStringLiteral("?"), 22, Qt::white);
        });
    // Kind 1 and every unknown number end here, so a wrong kind still gets an icon, the red cross
    // of an error.
    default:
        return draw(32, [](QPainter& p) {
            disc(p, QRectF(1.5, 1.5, 29, 29), QColor(0xFF, 0x80, 0x70), QColor(0xB0, 0x10, 0x10));
            QPen cross(Qt::white, 3.6);
            cross.setCapStyle(Qt::RoundCap);
            p.setPen(cross);
            p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
            p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
        });
    }
}

} // namespace norvix::app::pictures
