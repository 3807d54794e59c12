#pragma once

#include <QImage>
#include <QTransform>

namespace pixolt {

// Draws the whole of `source` onto `frame` through `transform`, which maps
// source pixel coordinates to frame pixel coordinates (Qt's convention:
// QTransform a * b applies a first). `frame` must be a freshly made
// Format_ARGB32_Premultiplied image, transparent: every pixel the source
// covers is replaced, the rest stays transparent.
//
// Scalings, flips, quarter turns and translations (all that the orientation
// commands produce) go through the separable resampler in one pass; any other
// transform is drawn by QPainter with smooth transformation. Returns false
// when nothing could be drawn (degenerate transform, too large for memory,
// frame of another format).
bool DrawTransformed(QImage& frame, const QImage& source, const QTransform& transform);

} // namespace pixolt
