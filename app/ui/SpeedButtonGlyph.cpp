#include "app/ui/SpeedButtonGlyph.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pixolt {

QIcon DrawnGlyph(Glyph g, const QColor& ink) {
    if (g == Glyph::None) return {};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (g) {
    case Glyph::None:
        break;
    case Glyph::RotateLeft:
    case Glyph::RotateRight: {
        if (g == Glyph::RotateRight) p.setTransform(QTransform(-1, 0, 0, 1, 16, 0));
        // Three quarters of a circle, open at the top left, with the head at
        // its upper end pointing against the clock.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(8, 0.5);
        head.lineTo(4.5, 3);
        head.lineTo(8, 5.5);
        head.closeSubpath();
        p.setBrush(ink);
        p.drawPath(head);
        break;
    }
    case Glyph::FlipVertical:
    case Glyph::MirrorHorizontal: {
        if (g == Glyph::MirrorHorizontal) p.setTransform(QTransform(0, 1, 1, 0, 0, 0));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.setBrush(ink);
        const QPointF up[3] = {{8, 1}, {4, 6}, {12, 6}};
        const QPointF down[3] = {{8, 15}, {4, 10}, {12, 10}};
        p.drawPolygon(up, 3);
        p.drawPolygon(down, 3);
        break;
    }
    }
    return QIcon(pm);
}

} // namespace pixolt
