#pragma once

#include "imageops/RowSettings.h"
#include "imaging/RowStream.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace pixolt {

// What the conversion knows about one output frame besides the row's edits.
struct FrameRequest {
    QSize target;              // W x H from the target-size rules, before any quarter turn
    QSize sourceSize;          // the source's full upright size, also when decoded smaller
    int sourceOrientation = 1; // how the source is stored (EXIF, 1 to 8): stood upright first
    bool originalSize = false; // the standard-size choice "original size" is on
    qint32 widthField = 0;     // the numbers typed in the width and height fields,
    qint32 heightField = 0;    // which the watermark scales against
};

struct RenderedFrame {
    QImage image;       // Format_ARGB32_Premultiplied; null when there is no frame
    qint32 OffsetX = 0; // the row's offsets for this target, for its record
    qint32 OffsetY = 0;
    QString error;
    bool ok() const { return !image.isNull(); }
};

// One row's output picture, before encoding: the source drawn into a
// transparent frame of the target size through the row's orientation (a
// quarter turn makes the frame H x W), then the row's filter over it, then its
// watermark on top, unturned. Changes nothing but its result, so the batch can
// render several rows at once on worker threads.
//
// No frame comes back for a null source or a target without area.
RenderedFrame RenderFrame(const QImage& source, const RowSettings& row,
                          const FrameRequest& request);

// The same from a source handed out row by row: the same pixels, without the
// whole source in memory where the orientation reads it from the top.
RenderedFrame RenderFrame(RowStream& source, const RowSettings& row, const FrameRequest& request);

} // namespace pixolt
