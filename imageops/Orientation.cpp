#include "imageops/Orientation.h"

#include "imaging/DrawTransformed.h"
#include "imaging/Resample.h"

#include <cmath>
#include <limits>
#include <optional>

namespace pixolt {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The turn of the orientation tables (0, 90, 180 or 270) for the angles they
// list; nothing for any other angle.
std::optional<int> TableTurn(qint32 Angle) {
    switch (Angle) {
    case 0:
    case 360:
    case -360:
        return 0;
    case 90:
    case -270:
        return 90;
    case 180:
    case -180:
        return 180;
    case 270:
    case -90:
        return 270;
    default:
        return std::nullopt;
    }
}

// Turns clockwise on screen (y grows downwards). Whole quarter turns get exact
// zeros and ones, which the resampler needs to recognise an axis-aligned map.
QTransform Rotation(qint32 Angle) {
    double c = 0.0;
    double s = 0.0;
    if (Angle % 90 == 0) {
        static constexpr double cosines[4] = {1.0, 0.0, -1.0, 0.0};
        static constexpr double sines[4] = {0.0, 1.0, 0.0, -1.0};
        const int q = ((Angle / 90) % 4 + 4) % 4;
        c = cosines[q];
        s = sines[q];
    } else {
        const double r = Angle * kPi / 180.0;
        c = std::cos(r);
        s = std::sin(r);
    }
    // x' = x cos - y sin, y' = x sin + y cos
    return QTransform(c, s, -s, c, 0.0, 0.0);
}

// The matrix orders of the orientation: a prepended matrix acts on the
// coordinates first, an appended one last (QTransform a * b applies a first).
void Prepend(QTransform& world, const QTransform& m) {
    world = m * world;
}
void Append(QTransform& world, const QTransform& m) {
    world = world * m;
}

QTransform Translate(qreal dx, qreal dy) {
    return QTransform::fromTranslate(dx, dy);
}
QTransform Scale(qreal sx, qreal sy) {
    return QTransform::fromScale(sx, sy);
}

QTransform FlipTranslation(qint32 Angle, qreal W, qreal H) {
    switch (TableTurn(Angle).value_or(-1)) {
    case 0:
        return Translate(0, -H);
    case 90:
        return Translate(-W, 0);
    case 180:
        return Translate(0, H);
    case 270:
        return Translate(W, 0);
    default:
        return {};
    }
}

QTransform MirrorTranslation(qint32 Angle, qreal W, qreal H) {
    switch (TableTurn(Angle).value_or(-1)) {
    case 0:
        return Translate(-W, 0);
    case 90:
        return Translate(0, H);
    case 180:
        return Translate(W, 0);
    case 270:
        return Translate(0, -H);
    default:
        return {};
    }
}

} // namespace

void RotateOffset(qint32 Angle, qint32 W, qint32 H, qint32& OffsetX, qint32& OffsetY) {
    switch (TableTurn(Angle).value_or(-1)) {
    case 0:
        OffsetX = 0;
        OffsetY = 0;
        break;
    case 90:
        OffsetX = 0;
        OffsetY = -H;
        break;
    case 180:
        OffsetX = -W;
        OffsetY = -H;
        break;
    case 270:
        OffsetX = -W;
        OffsetY = 0;
        break;
    default:
        break;
    }
}

bool IsQuarterTurn(qint32 Angle) {
    return Angle == 90 || Angle == -90 || Angle == 270 || Angle == -270;
}

QSize OrientedFrameSize(qint32 Angle, qint32 W, qint32 H) {
    return IsQuarterTurn(Angle) ? QSize(H, W) : QSize(W, H);
}

QTransform OrientationTransform(const RowSettings& row, qint32 W, qint32 H) {
    const bool flip = row.FlipScaleX == 1 && row.FlipScaleY == -1;
    const bool mirror = row.MirrorScaleX == -1 && row.MirrorScaleY == 1;

    QTransform world;
    Prepend(world, Translate(row.OffsetX, row.OffsetY));
    Append(world, Rotation(row.Angle));
    if (flip) {
        Prepend(world, FlipTranslation(row.Angle, W, H));
        Append(world, Scale(1, -1));
    }
    if (mirror) {
        Prepend(world, MirrorTranslation(row.Angle, W, H));
        Append(world, Scale(-1, 1));
    }
    return world;
}

QTransform SourceOrientationTransform(int orientation, qreal w, qreal h) {
    // x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy; the numbers say
    // where the stored first row and first column end up.
    switch (orientation) {
    case 2: // first row at the top, first column on the right
        return QTransform(-1, 0, 0, 1, w, 0);
    case 3: // first row at the bottom, first column on the right
        return QTransform(-1, 0, 0, -1, w, h);
    case 4: // first row at the bottom, first column on the left
        return QTransform(1, 0, 0, -1, 0, h);
    case 5: // first row on the left, first column at the top
        return QTransform(0, 1, 1, 0, 0, 0);
    case 6: // first row on the right, first column at the top
        return QTransform(0, 1, -1, 0, h, 0);
    case 7: // first row on the right, first column at the bottom
        return QTransform(0, -1, -1, 0, h, w);
    case 8: // first row on the left, first column at the bottom
        return QTransform(0, -1, 1, 0, 0, w);
    default:
        return {};
    }
}

namespace {

// The whole transform from the source's pixels to the canvas: the source
// fitted over its stored rectangle, stood upright (the placement's size),
// moved to the placement's corner, then the row's orientation of the W x H
// frame. An upright source skips the middle step, and a placement over the
// whole frame the move, so their arithmetic is the same as ever.
QTransform SourceToCanvas(const RowSettings& row, QSize source, qint32 W, qint32 H,
                          int sourceOrientation, const QRect& placement) {
    const QRect at = placement.isEmpty() ? QRect(0, 0, W, H) : placement;
    const bool sideways = sourceOrientation >= 5 && sourceOrientation <= 8;
    const qreal storedW = sideways ? at.height() : at.width();
    const qreal storedH = sideways ? at.width() : at.height();
    QTransform toFrame = Scale(storedW / source.width(), storedH / source.height());
    if (sourceOrientation >= 2 && sourceOrientation <= 8)
        toFrame = toFrame * SourceOrientationTransform(sourceOrientation, storedW, storedH);
    if (at.topLeft() != QPoint(0, 0)) toFrame = toFrame * Translate(at.x(), at.y());
    return toFrame * OrientationTransform(row, W, H);
}

} // namespace

bool ApplyOrientation(QImage& frame, const RowSettings& row, const QImage& source, qint32 W,
                      qint32 H, int sourceOrientation, const QRect& placement) {
    if (source.isNull() || W <= 0 || H <= 0) return false;
    // The whole source goes into the placement (by default the rectangle
    // (0, 0, W, H)), then through the orientation.
    return DrawTransformed(frame, source,
                           SourceToCanvas(row, source.size(), W, H, sourceOrientation, placement));
}

StreamDraw ApplyOrientation(QImage& frame, const RowSettings& row, RowStream& source, qint32 W,
                            qint32 H, int sourceOrientation, const QRect& placement) {
    const QSize size = source.Size();
    if (size.isEmpty() || W <= 0 || H <= 0) return StreamDraw::Failed;
    const auto map = AxisAlignedFrom(SourceToCanvas(row, size, W, H, sourceOrientation, placement));
    if (!map || !ReadsTopToBottom(*map)) return StreamDraw::NeedsWholePicture;
    if (frame.format() != QImage::Format_ARGB32_Premultiplied) return StreamDraw::Failed;
    return ResampleAxisAligned(source, frame, *map) ? StreamDraw::Drawn : StreamDraw::Failed;
}

qint64 ProportionalHeight(qint64 W, qint64 srcW, qint64 srcH) {
    // Separate statements: the quotient is rounded to extended precision
    // before it divides W, as the target-size rule wants.
    const long double ratio = static_cast<long double>(srcW) / static_cast<long double>(srcH);
    const long double h = std::floor(static_cast<long double>(W) / ratio);
    if (!std::isfinite(h) || h < 0.0L ||
        h > static_cast<long double>(std::numeric_limits<qint32>::max())) {
        return -1;
    }
    return static_cast<qint64>(h);
}

QSize PreviewFrameSize(QSize source, qint32 WindowWidth, qint32 WindowHeight) {
    if (source.width() <= 0 || source.height() <= 0) return {};
    if (WindowWidth >= source.width() && WindowHeight >= source.height()) return source;
    const qint64 h = ProportionalHeight(WindowWidth, source.width(), source.height());
    if (WindowWidth <= 0 || h <= 0) return {};
    return QSize(WindowWidth, int(h));
}

} // namespace pixolt
