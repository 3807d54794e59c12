#pragma once

#include "imageops/RowSettings.h"
#include "imaging/RowStream.h"

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>

namespace pixolt {

// The steps of a picture's edits, in the order they run; a caller names the
// last one it wants. The conversion runs them all, the main window's preview
// stops after the filter (the watermark belongs to the output), the
// watermark dialog after the orientation (it draws the text and the logo
// being edited).
enum class EditStage {
    Orientation, // the row's turn, flip and mirror, drawn at the frame's size
    Filter,      // the row's 3x3 filter over the drawn picture
    Watermark,   // the row's text on top, never filtered
    Logo,        // the row's logo picture over the text
    All = Logo,
};

// The frame a picture is drawn into, and what the watermark scales against.
// Everything geometric here and in the row's record goes into one transform
// from the source's pixels to the frame, so the picture is resampled once,
// whatever the edits.
struct FrameRequest {
    QSize target; // W x H from the target-size rules, before any quarter turn
    // Where the whole upright picture lands in the W x H frame, in frame
    // pixels; empty: over the whole frame. Larger than the frame, the part
    // outside is cropped (fill); smaller, the frame around it keeps the
    // background (pad). Drawn in the one resampling pass either way.
    QRect placement;
    // The placement's corner along a side that overflows is chosen from the
    // picture itself: the window with the most detail (fill's attention).
    bool attention = false;
    // What the frame holds where the picture is not drawn, as 0xAARRGGBB
    // (straight); transparent by default.
    QRgb background = 0;
    QSize sourceSize;          // the source's full upright size, also when decoded smaller
    int sourceOrientation = 1; // how the source is stored (EXIF, 1 to 8): stood upright first
    bool originalSize = false; // the standard-size choice "original size" is on
    qint32 widthField = 0;     // the numbers typed in the width and height fields,
    qint32 heightField = 0;    // which the watermark scales against
};

// One picture's edits: the row's own record and the frame it goes into.
struct FrameEdits {
    RowSettings row;
    FrameRequest frame;
};

struct RenderedFrame {
    QImage image;       // Format_ARGB32_Premultiplied; null when there is no frame
    qint32 OffsetX = 0; // the row's offsets for this target, for its record
    qint32 OffsetY = 0;
    QRect placement; // where the picture was drawn, the attention's choice made
    QString error;
    bool ok() const { return !image.isNull(); }
};

// The one edit stage of every picture, previewed or converted: the source
// drawn into a frame of the target size (transparent, or of the background
// colour) at its placement through the row's orientation (a quarter turn
// makes the frame H x W), then the row's filter over it, then its watermark
// on top, unturned, then its logo; it stops after `upTo`. A logo that cannot
// be read gives no frame, with the reason. The
// offsets come back worked out afresh for the target, whatever stage it
// stops at. Changes nothing but its result, so several pictures may be
// edited at once on worker threads.
//
// No frame comes back for a null source or a target without area.
RenderedFrame ApplyEdits(const QImage& source, const FrameEdits& edits, EditStage upTo);

// The same from a source handed out row by row: the same pixels, without the
// whole source in memory where the orientation reads it from the top (the
// attention anchor reads it whole: it looks at the picture first).
RenderedFrame ApplyEdits(RowStream& source, const FrameEdits& edits, EditStage upTo);

} // namespace pixolt
