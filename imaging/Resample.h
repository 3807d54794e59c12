#pragma once

#include "imaging/RowStream.h"

#include <QImage>
#include <QTransform>

#include <optional>

namespace pixolt {

// A map from source pixel space to destination pixel space made only of a
// scaling per axis (negative for a flip), an optional exchange of the axes
// (what a quarter turn does) and a translation. Coordinates are continuous:
// pixel i covers [i, i + 1) and has its centre at i + 0.5.
//   swapAxes false:  X = scaleX * sx + offsetX,  Y = scaleY * sy + offsetY
//   swapAxes true:   X = scaleX * sy + offsetX,  Y = scaleY * sx + offsetY
struct AxisAlignedMap {
    bool swapAxes = false;
    double scaleX = 1.0;
    double offsetX = 0.0;
    double scaleY = 1.0;
    double offsetY = 0.0;
};

// The map of `transform` (source to destination, Qt's row-vector convention)
// when it is axis-aligned; nothing for free rotations, shears and perspective.
std::optional<AxisAlignedMap> AxisAlignedFrom(const QTransform& transform);

// Resamples `source` into `dest` through `map` in two separable passes:
// Lanczos-3 on an axis that shrinks (its support widened by the shrink
// factor), Catmull-Rom on an axis that keeps its size or grows. Filtering is
// done on premultiplied values, so transparent pixels lend no colour. Quarter
// turns and flips are part of the index mapping; no rotated copy of the source
// is made. When both scales are +-1 and both offsets whole numbers, the pixels
// are copied exactly without filtering.
//
// Every destination pixel whose centre maps onto the source is replaced; the
// others keep what they hold. `dest` must be Format_ARGB32_Premultiplied;
// `source` is best Format_RGB32 or Format_ARGB32_Premultiplied (other formats
// are converted first). Uses no shared state: safe to call from several
// threads at once on different destinations.
//
// Returns false, leaving `dest` untouched, when the map is degenerate (a zero
// or non-finite scale), `dest` has another format, or the working buffers
// would be too large to allocate.
bool ResampleAxisAligned(const QImage& source, QImage& dest, const AxisAlignedMap& map);

// Whether `map` resamples (rather than copying exactly) and so reads the
// source's rows from the top down, also for a reversed vertical axis, so
// that a RowStream can feed it.
bool ReadsTopToBottom(const AxisAlignedMap& map);

// As above, from rows handed out by `source`; `map` must read top to bottom.
// Gives the same pixels as the whole picture would. Returns false as above,
// and when a row cannot be read (the stream's Error() says why).
bool ResampleAxisAligned(RowStream& source, QImage& dest, const AxisAlignedMap& map);

} // namespace pixolt
