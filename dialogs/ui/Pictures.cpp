/*
 * Paints the welcome pictures with QPainter and renders the program's icon from its SVG resource,
 * both on a transparent pixmap that Canvas sizes for the screen's pixel ratio. WelcomePicture
 * picks one drawing function by page number and passes it the side length s; positions are
 * fractions of s from the top left corner, so a picture scales with its side. The drawing
 * functions share one painter and leave their last pen and brush set on it, so each shape sets its
 * own before it is drawn. The icon functions skip that path and let QSvgRenderer paint.
 */
#include "dialogs/ui/Pictures.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

namespace pixolt {

namespace {

const QColor kInk(0x1f, 0x4e, 0x79);
const QColor kAccent(0xe8, 0x8a, 0x1a);

QPixmap Canvas(QSize size) {
    // Without an application object there is no screen ratio to ask for, so 1.0 stands in. At
    // ratio 2 a 130 x 130 request gets 260 x 260 real pixels but is still painted in 130 x 130
    // coordinates.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pm(size * ratio);
    pm.setDevicePixelRatio(ratio);
    // A new QPixmap holds undefined pixels, so it must be cleared before anything is painted over
    // it.
    pm.fill(Qt::transparent);
    return pm;
}

// A small landscape photograph filling rect: sky, sun, two hills, a frame.
void DrawPhoto(QPainter& p, const QRectF& rect) {
    // The clip rounds the corners of sky and hills alike, and restore() drops it before the frame
    // is drawn; otherwise it would cut off the outer half of the frame's line.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(rect, rect.width() * 0.06, rect.width() * 0.06);
    p.setClipPath(clip);
    QLinearGradient sky(rect.topLeft(), rect.bottomLeft());
    sky.setColorAt(0, QColor(0x8e, 0xc5, 0xf0));
    sky.setColorAt(1, QColor(0xd9, 0xee, 0xfb));
    p.fillRect(rect, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd5, 0x4f));
    const qreal r = rect.width() * 0.1;
    p.drawEllipse(QPointF(rect.right() - rect.width() * 0.25, rect.top() + rect.height() * 0.28), r,
                  r);
    QPainterPath far;
    far.moveTo(rect.left(), rect.bottom());
    far.lineTo(rect.left(), rect.top() + rect.height() * 0.7);
    far.lineTo(rect.left() + rect.width() * 0.35, rect.top() + rect.height() * 0.38);
    far.lineTo(rect.left() + rect.width() * 0.7, rect.top() + rect.height() * 0.75);
    far.lineTo(rect.right(), rect.bottom());
    far.closeSubpath();
    p.setBrush(QColor(0x4f, 0x8a, 0x4b));
    p.drawPath(far);
    // Painted after the far hill so that it covers that hill's right slope.
    QPainterPath near;
    near.moveTo(rect.left() + rect.width() * 0.3, rect.bottom());
    near.lineTo(rect.left() + rect.width() * 0.68, rect.top() + rect.height() * 0.55);
    near.lineTo(rect.right(), rect.top() + rect.height() * 0.8);
    near.lineTo(rect.right(), rect.bottom());
    near.closeSubpath();
    p.setBrush(QColor(0x2f, 0x6b, 0x3a));
    p.drawPath(near);
    p.restore();
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect, rect.width() * 0.06, rect.width() * 0.06);
}

// The tip is the exact end point and the base lies size behind it, 0.6 size to either side. Angles
// turn clockwise on screen, as y grows downwards: angle 0 with size 10 gives the tip, (-10, 6) and
// (-10, -6) relative to it. The fill is the painter's current brush, so both callers set kAccent
// first.
void DrawArrowHead(QPainter& p, QPointF tip, qreal angleDeg, qreal size) {
    const qreal a = qDegreesToRadians(angleDeg);
    const QPointF back(-std::cos(a) * size, -std::sin(a) * size);
    const QPointF side(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
    const QPointF head[3] = {tip, tip + back + side, tip + back - side};
    p.setPen(Qt::NoPen);
    p.setBrush(p.brush().color().isValid() ? p.brush() : QBrush(kAccent));
    p.drawPolygon(head, 3);
}

void Arrow(QPainter& p, QPointF from, QPointF to, qreal width) {
    p.setPen(QPen(kAccent, width, Qt::SolidLine, Qt::RoundCap));
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    // The shaft stops two widths short so that its round cap stays hidden inside the head, which
    // is 3.2 widths long. The division needs from and to to differ.
    const QPointF stop = to - d / len * width * 2.0;
    p.drawLine(from, stop);
    p.setBrush(kAccent);
    DrawArrowHead(p, to, qRadiansToDegrees(std::atan2(d.y(), d.x())), width * 3.2);
}

void DrawSize(QPainter& p, qreal s) {
    DrawPhoto(p, QRectF(s * 0.05, s * 0.08, s * 0.62, s * 0.5));
    DrawPhoto(p, QRectF(s * 0.58, s * 0.6, s * 0.36, s * 0.29));
    Arrow(p, QPointF(s * 0.42, s * 0.62), QPointF(s * 0.56, s * 0.74), s * 0.035);
}

void DrawNaming(QPainter& p, qreal s) {
    const QRectF page(s * 0.2, s * 0.08, s * 0.56, s * 0.74);
    QPainterPath sheet;
    const qreal fold = s * 0.14;
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.drawLine(QPointF(page.right() - fold, page.top()),
               QPointF(page.right() - fold, page.top() + fold));
    p.drawLine(QPointF(page.right() - fold, page.top() + fold),
               QPointF(page.right(), page.top() + fold));
    DrawPhoto(
        p, QRectF(page.left() + s * 0.07, page.top() + s * 0.18, page.width() - s * 0.14, s * 0.3));
    // The name tag under the sheet, with a pencil writing it.
    const QRectF tag(s * 0.08, s * 0.66, s * 0.6, s * 0.2);
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0xfd, 0xf1, 0xd8));
    p.drawRoundedRect(tag, s * 0.04, s * 0.04);
    p.setPen(QPen(kInk, s * 0.025, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(tag.left() + s * 0.06, tag.center().y()),
               QPointF(tag.left() + s * 0.36, tag.center().y()));
    // The pencil is drawn upright around its own origin, then turned 40 degrees clockwise. Its
    // point at (0, 0.16 s) lands near (0.72 s, 0.74 s), just right of the tag's edge at 0.68 s.
    p.save();
    p.translate(s * 0.82, s * 0.62);
    p.rotate(40);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kAccent);
    p.drawRect(QRectF(-s * 0.045, -s * 0.22, s * 0.09, s * 0.3));
    const QPointF tip[3] = {QPointF(-s * 0.045, s * 0.08), QPointF(s * 0.045, s * 0.08),
                            QPointF(0, s * 0.16)};
    p.setBrush(QColor(0xf3, 0xd9, 0xb1));
    p.drawPolygon(tip, 3);
    p.restore();
}

void DrawFilters(QPainter& p, qreal s) {
    const qreal r = s * 0.24;
    // Alpha 170 of 255 lets the colours mix where the discs overlap.
    const QColor colours[3] = {QColor(230, 60, 60, 170), QColor(60, 170, 80, 170),
                               QColor(60, 110, 230, 170)};
    const QPointF centres[3] = {QPointF(s * 0.38, s * 0.36), QPointF(s * 0.62, s * 0.36),
                                QPointF(s * 0.5, s * 0.58)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colours[i]);
        p.drawEllipse(centres[i], r, r);
    }
    // Outlines take a second pass, since a later disc would otherwise tint the outlines of earlier
    // ones.
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::NoBrush);
    for (const QPointF& c : centres)
        p.drawEllipse(c, r, r);
    // Sparkles: the filter's touch.
    p.setPen(QPen(kAccent, s * 0.025, Qt::SolidLine, Qt::RoundCap));
    const QPointF star(s * 0.85, s * 0.82);
    const qreal k = s * 0.06;
    p.drawLine(star - QPointF(k, 0), star + QPointF(k, 0));
    p.drawLine(star - QPointF(0, k), star + QPointF(0, k));
}

void DrawOrientation(QPainter& p, qreal s) {
    p.save();
    // With the origin moved to the centre, the photo tilts about its own middle, 12 degrees
    // counter-clockwise.
    p.translate(s * 0.5, s * 0.5);
    p.rotate(-12);
    DrawPhoto(p, QRectF(-s * 0.27, -s * 0.2, s * 0.54, s * 0.4));
    p.restore();
    const QRectF ring(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
    p.setPen(QPen(kAccent, s * 0.05, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree from three o'clock, so the arcs run from 30 to 140
    // and from 210 to 320 degrees.
    p.drawArc(ring, 30 * 16, 110 * 16);
    p.drawArc(ring, 210 * 16, 110 * 16);
    p.setBrush(kAccent);
    // Arrowheads at the ends of both arcs, along the way the arcs turn
    // (counter-clockwise, as the angles of drawArc run).
    for (const qreal deg : {140.0 + 8.0, 320.0 + 8.0}) {
        // The tip sits 8 degrees past the arc's end, so the head's base covers that end. Sine is
        // subtracted because y grows downwards, and the direction is the derivative of that
        // position, (-sin a, -cos a). At 148 degrees this is about (-0.53, 0.85), down and to the
        // left.
        const qreal a = qDegreesToRadians(deg);
        const QPointF tip(ring.center().x() + std::cos(a) * ring.width() / 2,
                          ring.center().y() - std::sin(a) * ring.height() / 2);
        DrawArrowHead(p, tip, qRadiansToDegrees(std::atan2(-std::cos(a), -std::sin(a))), s * 0.09);
    }
}

void DrawUpdates(QPainter& p, qreal s) {
    const QRectF disc(s * 0.12, s * 0.12, s * 0.76, s * 0.76);
    QLinearGradient g(disc.topLeft(), disc.bottomRight());
    g.setColorAt(0, QColor(0x5d, 0xa9, 0xe9));
    g.setColorAt(1, kInk);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(disc);
    p.setPen(QPen(Qt::white, s * 0.08, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.5, s * 0.27), QPointF(s * 0.5, s * 0.55));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    const QPointF head[3] = {QPointF(s * 0.33, s * 0.5), QPointF(s * 0.67, s * 0.5),
                             QPointF(s * 0.5, s * 0.7)};
    p.drawPolygon(head, 3);
    p.setPen(QPen(Qt::white, s * 0.05, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.32, s * 0.75), QPointF(s * 0.68, s * 0.75));
    // A badge: something new.
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(s * 0.8, s * 0.22), s * 0.1, s * 0.1);
}

} // namespace

// A page outside 1 to 5 gives a fully transparent picture of the requested side.
QPixmap WelcomePicture(int page, int side) {
    QPixmap pm = Canvas(QSize(side, side));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    switch (page) {
    case 1:
        DrawSize(p, s);
        break;
    case 2:
        DrawNaming(p, s);
        break;
    case 3:
        DrawFilters(p, s);
        break;
    case 4:
        DrawOrientation(p, s);
        break;
    case 5:
        DrawUpdates(p, s);
        break;
    default:
        break;
    }
    return pm;
}

QPixmap ProgramPicture(QSize size) {
    QPixmap pm = Canvas(size);
    QSvgRenderer icon(QStringLiteral(":/icons/pixoltx.svg"));
    if (!icon.isValid()) return pm;
    QSizeF fit = icon.defaultSize();
    // Keeps the drawing's proportions: a square icon in 100 x 60 becomes 60 x 60, placed at (20,
    // 0).
    fit.scale(size, Qt::KeepAspectRatio);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    icon.render(
        &p,
        QRectF(QPointF((size.width() - fit.width()) / 2, (size.height() - fit.height()) / 2), fit));
    return pm;
}

QIcon ProgramIcon() {
    QIcon icon;
    // Each size is rendered from the SVG itself, so small icons are not shrunken copies of a large
    // one.
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(ProgramPicture(QSize(side, side)));
    return icon;
}

} // namespace pixolt
