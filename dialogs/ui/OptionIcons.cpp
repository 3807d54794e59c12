#include "dialogs/ui/OptionIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace pixolt {

namespace {

const QColor kInk(0x2d, 0x5f, 0x9e);
const QColor kLight(0xd7, 0xe6, 0xf7);
const QColor kAccent(0xf0, 0xa0, 0x30);

// Every picture is drawn on a 48-unit square and scaled to the asked size.
void DrawGeneral(QPainter& p) {
    const QPointF c(24, 24);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45.0);
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(-4, -21, 8, 10), 1.5, 1.5);
        p.restore();
    }
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 14, 14);
    p.setBrush(kLight);
    p.drawEllipse(c, 6, 6);
}

void DrawImage(QPainter& p) {
    p.setPen(QPen(kInk, 3));
    p.setBrush(kLight);
    p.drawRoundedRect(QRectF(5, 9, 38, 30), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(33, 18), 4, 4);
    QPainterPath hills;
    hills.moveTo(7, 37);
    hills.lineTo(18, 22);
    hills.lineTo(26, 31);
    hills.lineTo(31, 26);
    hills.lineTo(41, 37);
    hills.closeSubpath();
    p.setBrush(kInk);
    p.drawPath(hills);
}

void DrawLanguage(QPainter& p) {
    const QPointF c(24, 24);
    p.setBrush(kLight);
    p.setPen(QPen(kInk, 3));
    p.drawEllipse(c, 19, 19);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 2));
    p.drawEllipse(c, 8, 19);
    p.drawLine(QPointF(24, 5), QPointF(24, 43));
    p.drawLine(QPointF(5, 24), QPointF(43, 24));
    p.drawLine(QPointF(9, 14), QPointF(39, 14));
    p.drawLine(QPointF(9, 34), QPointF(39, 34));
}

void DrawUpdates(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::FlatCap));
    const QRectF ring(8, 8, 32, 32);
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Arrow heads at the ends of the two arcs, pointing along the turn.
    auto head = [&p](double angleDeg) {
        const double a = qDegreesToRadians(angleDeg);
        const QPointF tip(24 + 16 * std::cos(a), 24 - 16 * std::sin(a));
        const QPointF along(std::sin(a), std::cos(a)); // clockwise tangent
        const QPointF out(std::cos(a), -std::sin(a));
        QPolygonF tri;
        tri << tip + along * 7 << tip + out * 7 << tip - out * 7;
        p.drawPolygon(tri);
    };
    head(30);
    head(210);
}

void DrawOther(QPainter& p) {
    const double rows[3] = {12, 24, 36};
    const double knobs[3] = {30, 16, 26};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, rows[i]), QPointF(42, rows[i]));
        p.setPen(QPen(kInk, 2));
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(knobs[i], rows[i]), 5, 5);
    }
}

void DrawDocumentation(QPainter& p) {
    p.setPen(QPen(kInk, 3));
    p.setBrush(kLight);
    p.drawRoundedRect(QRectF(8, 4, 32, 40), 3, 3);
    QFont f;
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRectF(8, 4, 32, 40), Qt::AlignCenter, QStringLiteral("?"));
}

void DrawSupport(QPainter& p) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(4, 6, 40, 28), 8, 8);
    QPainterPath tail;
    tail.moveTo(12, 32);
    tail.lineTo(10, 44);
    tail.lineTo(22, 33);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(bubble.united(tail));
    p.setBrush(kLight);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(14 + i * 10, 20), 3.5, 3.5);
}

const char* ThemeName(OptionPicture picture) {
    switch (picture) {
    case OptionPicture::General:
        return "preferences-system";
    case OptionPicture::Image:
        return "image-x-generic";
    case OptionPicture::Language:
        return "preferences-desktop-locale";
    case OptionPicture::Updates:
        return "system-software-update";
    case OptionPicture::Other:
        return "preferences-other";
    case OptionPicture::Documentation:
        return "help-contents";
    case OptionPicture::Support:
        return "help-faq";
    }
    return "";
}

} // namespace

QPixmap DrawOptionPicture(OptionPicture picture, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);
    switch (picture) {
    case OptionPicture::General:
        DrawGeneral(p);
        break;
    case OptionPicture::Image:
        DrawImage(p);
        break;
    case OptionPicture::Language:
        DrawLanguage(p);
        break;
    case OptionPicture::Updates:
        DrawUpdates(p);
        break;
    case OptionPicture::Other:
        DrawOther(p);
        break;
    case OptionPicture::Documentation:
        DrawDocumentation(p);
        break;
    case OptionPicture::Support:
        DrawSupport(p);
        break;
    }
    return pm;
}

QIcon OptionIcon(OptionPicture picture) {
    QIcon drawn;
    for (int size : {16, 24, 32, 48})
        drawn.addPixmap(DrawOptionPicture(picture, size));
    return QIcon::fromTheme(QLatin1String(ThemeName(picture)), drawn);
}

} // namespace pixolt
