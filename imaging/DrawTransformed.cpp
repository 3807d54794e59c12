/*
 * Draws a picture through a transform, using the resampler for axis-aligned maps and QPainter for
 * the rest.
 */
#include "imaging/DrawTransformed.h"

#include "imaging/Resample.h"

#include <QPainter>

namespace pixolt {

bool DrawTransformed(QImage& frame, const QImage& source, const QTransform& transform) {
    if (frame.format() != QImage::Format_ARGB32_Premultiplied) return false;
    // A null source counts as drawn and leaves the frame as it was; a null frame already failed
    // the format test.
    if (frame.isNull() || source.isNull()) return true;
    if (const auto map = AxisAlignedFrom(transform)) {
        return ResampleAxisAligned(source, frame, *map);
    }
    if (!transform.isInvertible()) return false;
    QPainter painter(&frame);
    if (!painter.isActive()) return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setTransform(transform);
    painter.drawImage(QPointF(0.0, 0.0), source);
    return painter.end();
}

} // namespace pixolt
