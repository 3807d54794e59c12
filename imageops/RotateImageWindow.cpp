#include "imageops/RotateImageWindow.h"

#include "imageops/Orientation.h"
#include "imaging/Decode.h"

namespace pixolt {

QImage RotateImageWindow(const QString& PathImage, qint32 WindowWidth, qint32 WindowHeight,
                         RowSettings& row) {
    if (WindowWidth <= 0 || WindowHeight <= 0) return {};
    // The decoder keeps at least twice the box in each direction, which is
    // at least twice the frame too: the frame is never wider than the box, and
    // a frame taller than the box has the source's proportions.
    const DecodedImage decoded = DecodeImage(PathImage, QSize(WindowWidth, WindowHeight));
    if (!decoded.ok()) return {};
    const QSize full = decoded.sourceSize.isValid() ? decoded.sourceSize : decoded.image.size();
    const QSize frame = PreviewFrameSize(full, WindowWidth, WindowHeight);
    if (frame.isEmpty()) return {};
    RotateOffset(row.Angle, frame.width(), frame.height(), row.OffsetX, row.OffsetY);
    return DrawOriented(decoded.image, row, frame.width(), frame.height());
}

} // namespace pixolt
