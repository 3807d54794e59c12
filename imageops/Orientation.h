#pragma once

#include "imageops/RowSettings.h"
#include "imaging/RowStream.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QTransform>

namespace pixolt {

// The translation that brings the turned frame back into the canvas, for a
// frame of W x H before the turn:
//   0, 360, -360 -> (0, 0);  90, -270 -> (0, -H);  180, -180 -> (-W, -H);
//   270, -90 -> (-W, 0).
// Any other angle leaves OffsetX and OffsetY as they were.
void RotateOffset(qint32 Angle, qint32 W, qint32 H, qint32& OffsetX, qint32& OffsetY);

// 90, -90, 270 and -270 turn the frame on its side: the canvas is H x W.
bool IsQuarterTurn(qint32 Angle);

// The canvas for a W x H frame under Angle: W x H, or H x W for a quarter turn.
QSize OrientedFrameSize(qint32 Angle, qint32 W, qint32 H);

// The world transform of the row's orientation: it takes the drawing
// rectangle (0, 0, W, H) onto the canvas. Uses the row's OffsetX and OffsetY
// as they stand, so RotateOffset must have filled them for the same W and H.
QTransform OrientationTransform(const RowSettings& row, qint32 W, qint32 H);

// The transform that stands a stored picture upright by its EXIF
// orientation (1 to 8): it takes the stored rectangle (0, 0, w, h) onto the
// upright one, which is h x w for orientations 5 to 8. Identity for 1 and
// for any value outside 1 to 8.
QTransform SourceOrientationTransform(int orientation, qreal w, qreal h);

// Draws the whole of `source`, scaled to W x H, onto `frame` through
// OrientationTransform. `frame` is a fresh Format_ARGB32_Premultiplied image
// of OrientedFrameSize(row.Angle, W, H), transparent or of one colour.
// The source may be smaller than the picture it stands for (a decoder's
// shrink-on-load): it is always stretched over the whole rectangle.
// `sourceOrientation` is how the source is stored: it is stood upright
// first, in the same pass, so W x H and the row's edits are the upright
// picture's. Returns false when nothing could be drawn.
//
// `placement`, when not empty, is where the whole upright picture goes in
// the W x H rectangle instead of filling it: larger than it, the part
// outside is never drawn (a crop); smaller, the pixels around it keep what
// the frame holds (a border). Either way in the same one pass.
bool ApplyOrientation(QImage& frame, const RowSettings& row, const QImage& source, qint32 W,
                      qint32 H, int sourceOrientation = 1, const QRect& placement = {});

// As above, from a source handed out row by row. When the orientation reads
// the source's rows in another order than from the top (a vertical flip of
// the source, an exact copy), nothing is read and the answer is
// NeedsWholePicture: draw from source.ReadAll() instead.
enum class StreamDraw { Drawn, Failed, NeedsWholePicture };
StreamDraw ApplyOrientation(QImage& frame, const RowSettings& row, RowStream& source, qint32 W,
                            qint32 H, int sourceOrientation = 1, const QRect& placement = {});

// floor(W / (srcW / srcH)) with both divisions in extended precision, the
// inner quotient rounded first; -1 when the result is not a finite number
// that fits (a source of no size).
qint64 ProportionalHeight(qint64 W, qint64 srcW, qint64 srcH);

// The preview frame of a source: the source's own size when it fits the box
// in both directions (never enlarged); otherwise the box's width and the
// height that keeps the proportions. Only the width is fitted, so the height
// may exceed the box for tall sources. Empty when there is no frame.
QSize PreviewFrameSize(QSize source, qint32 WindowWidth, qint32 WindowHeight);

} // namespace pixolt
