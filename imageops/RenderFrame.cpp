#include "imageops/RenderFrame.h"

#include "imageops/Filters.h"
#include "imageops/Orientation.h"
#include "imageops/Watermark.h"

namespace pixolt {

RenderedFrame RenderFrame(const QImage& source, const RowSettings& row,
                          const FrameRequest& request) {
    RenderedFrame out;
    const qint32 W = request.target.width();
    const qint32 H = request.target.height();
    out.OffsetX = row.OffsetX;
    out.OffsetY = row.OffsetY;
    RotateOffset(row.Angle, W, H, out.OffsetX, out.OffsetY);

    if (source.isNull()) {
        out.error = QStringLiteral("no source picture");
        return out;
    }
    if (W <= 0 || H <= 0) {
        out.error = QStringLiteral("target size %1 x %2 has no area").arg(W).arg(H);
        return out;
    }

    RowSettings oriented = row;
    oriented.OffsetX = out.OffsetX;
    oriented.OffsetY = out.OffsetY;
    QImage frame(OrientedFrameSize(row.Angle, W, H), QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull()) {
        out.error = QStringLiteral("not enough memory for a %1 x %2 frame").arg(W).arg(H);
        return out;
    }
    frame.fill(Qt::transparent);
    if (!ApplyOrientation(frame, oriented, source, W, H)) {
        out.error = QStringLiteral("the picture could not be drawn at %1 x %2").arg(W).arg(H);
        return out;
    }

    // The filter sees the scaled, oriented picture; the watermark is never filtered.
    FilterImage(frame, row.Filter);
    WatermarkStep(row, request.sourceSize, request.widthField, request.heightField,
                  request.originalSize, frame);
    out.image = std::move(frame);
    return out;
}

} // namespace pixolt
