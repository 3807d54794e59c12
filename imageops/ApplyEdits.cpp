#include "imageops/ApplyEdits.h"

#include "imageops/Attention.h"
#include "imageops/Filters.h"
#include "imageops/Logo.h"
#include "imageops/Orientation.h"
#include "imageops/Watermark.h"

#include <functional>

namespace pixolt {

namespace {

QRect WholePlacement(const FrameRequest& request) {
    return request.placement.isEmpty() ? QRect(QPoint(0, 0), request.target) : request.placement;
}

// Draws the source into `frame` (through the orientation `oriented`, at the
// request's placement); an empty answer when drawn, else the reason.
using DrawSource = std::function<QString(QImage& frame, const RowSettings& oriented)>;

RenderedFrame Edit(bool hasSource, const FrameEdits& edits, EditStage upTo,
                   const DrawSource& draw) {
    const RowSettings& row = edits.row;
    const FrameRequest& request = edits.frame;
    RenderedFrame out;
    out.placement = WholePlacement(request);
    const qint32 W = request.target.width();
    const qint32 H = request.target.height();
    out.OffsetX = row.OffsetX;
    out.OffsetY = row.OffsetY;
    RotateOffset(row.Angle, W, H, out.OffsetX, out.OffsetY);

    if (!hasSource) {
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
    if (qAlpha(request.background) == 0)
        frame.fill(Qt::transparent);
    else
        frame.fill(qPremultiply(request.background));
    out.error = draw(frame, oriented);
    if (!out.error.isEmpty()) return out;

    // The filter sees the scaled, oriented picture; the watermark is never filtered.
    if (upTo >= EditStage::Filter) FilterImage(frame, row.Filter);
    if (upTo >= EditStage::Watermark)
        WatermarkStep(row, request.sourceSize, request.widthField, request.heightField,
                      request.originalSize, frame);
    if (upTo >= EditStage::Logo) {
        out.error = LogoStep(row, frame);
        if (!out.error.isEmpty()) return out;
    }
    out.image = std::move(frame);
    return out;
}

// Whether the attention anchor has a choice to make: a side of the picture
// overflows the frame.
bool ChoosesCorner(const FrameRequest& request) {
    const QRect at = WholePlacement(request);
    return request.attention &&
           (at.width() > request.target.width() || at.height() > request.target.height());
}

// The request with the attention's corner chosen from the whole source.
FrameRequest Attended(const FrameRequest& request, const QImage& source) {
    FrameRequest out = request;
    if (!ChoosesCorner(request) || source.isNull()) return out;
    const QRect at = WholePlacement(request);
    const QPoint corner =
        AttentionCorner(source, request.sourceOrientation, at.size(), request.target);
    out.placement = QRect(-corner, at.size());
    return out;
}

QString NotDrawn(const FrameRequest& request) {
    return QStringLiteral("the picture could not be drawn at %1 x %2")
        .arg(request.target.width())
        .arg(request.target.height());
}

} // namespace

RenderedFrame ApplyEdits(const QImage& source, const FrameEdits& edits, EditStage upTo) {
    const FrameRequest request = Attended(edits.frame, source);
    const FrameEdits attended{edits.row, request};
    return Edit(!source.isNull(), attended, upTo, [&](QImage& frame, const RowSettings& oriented) {
        return ApplyOrientation(frame, oriented, source, request.target.width(),
                                request.target.height(), request.sourceOrientation,
                                request.placement)
                   ? QString()
                   : NotDrawn(request);
    });
}

RenderedFrame ApplyEdits(RowStream& source, const FrameEdits& edits, EditStage upTo) {
    const FrameRequest& request = edits.frame;
    if (ChoosesCorner(request) && !source.Size().isEmpty()) {
        // The attention looks at the whole picture before any of it is drawn.
        const QImage whole = source.ReadAll();
        if (whole.isNull()) {
            // No frame, with the offsets every refusal gives.
            RenderedFrame out = Edit(false, edits, upTo, {});
            out.error = source.Error().detail.isEmpty() ? NotDrawn(request) : source.Error().detail;
            return out;
        }
        return ApplyEdits(whole, edits, upTo);
    }
    return Edit(
        !source.Size().isEmpty(), edits, upTo, [&](QImage& frame, const RowSettings& oriented) {
            const qint32 W = request.target.width();
            const qint32 H = request.target.height();
            const QRect& at = request.placement;
            switch (
                ApplyOrientation(frame, oriented, source, W, H, request.sourceOrientation, at)) {
            case StreamDraw::Drawn:
                return QString();
            case StreamDraw::Failed:
                return source.Error().detail.isEmpty() ? NotDrawn(request) : source.Error().detail;
            case StreamDraw::NeedsWholePicture:
                break;
            }
            const QImage whole = source.ReadAll();
            if (whole.isNull())
                return source.Error().detail.isEmpty() ? NotDrawn(request) : source.Error().detail;
            return ApplyOrientation(frame, oriented, whole, W, H, request.sourceOrientation, at)
                       ? QString()
                       : NotDrawn(request);
        });
}

} // namespace pixolt
