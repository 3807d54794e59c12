#include "convert/Preview.h"

#include "convert/ConvertImage.h"
#include "imageops/Orientation.h"

#include <algorithm>
#include <cmath>

namespace pixolt {

namespace {

ConvertFailure Failed(FailureKind kind, const QString& path, const QString& detail = {}) {
    return {kind, path, detail};
}

} // namespace

PreviewSource LoadPreviewSource(const QString& path, QSize box, bool autoOrient,
                                ConvertFailure* failure) {
    PreviewSource out;
    ConvertFailure result;
    if (box.isEmpty()) {
        result = Failed(FailureKind::CannotDraw, path);
    } else {
        OpenedSource source;
        result = OpenSource(path, source);
        if (!result.failed()) {
            // The preview shows the source at its frame's size at most (the
            // row's turns only turn the frame), so the decode covers the
            // frame once, without the resampler's margin a conversion keeps.
            const ImageHeader& header = source.Header();
            out.orientation = autoOrient ? header.orientation : 1;
            const QSize shown = autoOrient ? header.size : header.StoredSize();
            const QSize frame = PreviewFrameSize(shown, box.width(), box.height());
            DecodedImage decoded =
                DecodePreviewDevice(source.Rewound(), UprightSize(frame, out.orientation));
            if (!decoded.ok()) {
                result = DecodeFailure(path, decoded.error);
            } else {
                out.fullSize = UprightSize(decoded.sourceSize.isValid() ? decoded.sourceSize
                                                                        : decoded.image.size(),
                                           out.orientation);
                out.image = std::move(decoded.image);
            }
        }
    }
    if (failure) *failure = result;
    return out;
}

QImage DrawPreview(const PreviewSource& source, const QString& path, qint32 WindowWidth,
                   qint32 WindowHeight, RowSettings& row, ConvertFailure* failure, EditStage upTo) {
    ConvertFailure result;
    QImage picture;
    const QSize frame = PreviewFrameSize(source.fullSize, WindowWidth, WindowHeight);
    if (source.image.isNull() || frame.isEmpty()) {
        result = Failed(FailureKind::CannotDraw, path);
    } else {
        FrameEdits edits{row, {}};
        edits.frame.target = frame;
        edits.frame.sourceSize = source.fullSize;
        edits.frame.sourceOrientation = source.orientation;
        RenderedFrame drawn = ApplyEdits(source.image, edits, upTo);
        row.OffsetX = drawn.OffsetX;
        row.OffsetY = drawn.OffsetY;
        picture = std::move(drawn.image);
        if (picture.isNull()) result = Failed(FailureKind::CannotDraw, path);
    }
    if (failure) *failure = result;
    return picture;
}

SizedPreviewRequest SizedPreviewFrame(QSize fullSize, int orientation, QSize box,
                                      const SizeRules& size) {
    SizedPreviewRequest out;
    out.target = TargetSize(size, fullSize);
    if (!out.target.ok() || box.isEmpty()) return out;
    // The output's frame fitted into the box, never enlarged.
    SizeRules fit;
    fit.mode = SizeMode::Fit;
    fit.width = box.width();
    fit.height = box.height();
    fit.shrinkOnly = true;
    const TargetSizeResult shown = TargetSize(fit, out.target.size);
    if (!shown.ok()) return out;
    const double fx = double(shown.size.width()) / out.target.size.width();
    const double fy = double(shown.size.height()) / out.target.size.height();
    const QRect& at = out.target.placement;
    FrameRequest& request = out.frame;
    request.target = shown.size;
    // Edge by edge, so that a placement inside the frame stays inside it.
    const auto edge = [](int v, double f) { return int(std::lround(v * f)); };
    const int left = edge(at.left(), fx);
    const int top = edge(at.top(), fy);
    request.placement = QRect(left, top, std::max(1, edge(at.left() + at.width(), fx) - left),
                              std::max(1, edge(at.top() + at.height(), fy) - top));
    request.attention = size.mode == SizeMode::Fill && size.anchor == Anchor::Attention;
    if (size.mode == SizeMode::Pad) request.background = size.padColor;
    request.sourceSize = fullSize;
    request.sourceOrientation = orientation;
    return out;
}

QImage DrawSizedPreview(const PreviewSource& source, const QString& path, QSize box,
                        const SizeRules& size, RowSettings& row, ConvertFailure* failure,
                        EditStage upTo) {
    ConvertFailure result;
    QImage picture;
    const SizedPreviewRequest sized =
        SizedPreviewFrame(source.fullSize, source.orientation, box, size);
    if (!sized.target.ok()) {
        result = Failed(FailureKind::TargetSize, path, sized.target.error);
        result.detailKey = sized.target.errorKey;
        result.detailArgs = sized.target.errorArgs;
    } else if (source.image.isNull() || sized.frame.target.isEmpty()) {
        result = Failed(FailureKind::CannotDraw, path);
    } else {
        RenderedFrame drawn = ApplyEdits(source.image, {row, sized.frame}, upTo);
        row.OffsetX = drawn.OffsetX;
        row.OffsetY = drawn.OffsetY;
        picture = std::move(drawn.image);
        if (picture.isNull()) result = Failed(FailureKind::CannotDraw, path);
    }
    if (failure) *failure = result;
    return picture;
}

QImage PreviewImage(const QString& path, qint32 WindowWidth, qint32 WindowHeight, RowSettings& row,
                    ConvertFailure* failure, bool autoOrient, EditStage upTo) {
    ConvertFailure result;
    const PreviewSource source =
        LoadPreviewSource(path, QSize(WindowWidth, WindowHeight), autoOrient, &result);
    QImage picture;
    if (!result.failed())
        picture = DrawPreview(source, path, WindowWidth, WindowHeight, row, &result, upTo);
    if (failure) *failure = result;
    return picture;
}

QImage RotateImageWindow(const QString& PathImage, qint32 WindowWidth, qint32 WindowHeight,
                         RowSettings& row, ConvertFailure* failure, bool autoOrient) {
    return PreviewImage(PathImage, WindowWidth, WindowHeight, row, failure, autoOrient,
                        EditStage::Orientation);
}

QSize ThumbnailFrameSize(QSize source, int box) {
    if (source.width() <= 0 || source.height() <= 0 || box <= 0) return {};
    if (source.width() <= box && source.height() <= box) return source;
    const qint64 w = source.width();
    const qint64 h = source.height();
    if (w >= h) return QSize(box, int(std::max<qint64>(1, (h * box + w / 2) / w)));
    return QSize(int(std::max<qint64>(1, (w * box + h / 2) / h)), box);
}

QImage DrawThumbnail(const PreviewSource& source, const QString& path, int box,
                     const RowSettings& row, ConvertFailure* failure, EditStage upTo) {
    ConvertFailure result;
    QImage picture;
    const QSize frame = ThumbnailFrameSize(source.fullSize, box);
    if (source.image.isNull() || frame.isEmpty()) {
        result = Failed(FailureKind::CannotDraw, path);
    } else {
        FrameEdits edits{row, {}};
        edits.frame.target = frame;
        edits.frame.sourceSize = source.fullSize;
        edits.frame.sourceOrientation = source.orientation;
        // A watermark placed on the picture keeps its place and its share of
        // the picture, as on an output of the thumbnail's size.
        edits.frame.widthField = frame.width();
        edits.frame.heightField = frame.height();
        picture = std::move(ApplyEdits(source.image, edits, upTo).image);
        if (picture.isNull()) result = Failed(FailureKind::CannotDraw, path);
    }
    if (failure) *failure = result;
    return picture;
}

} // namespace pixolt
