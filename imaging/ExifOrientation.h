#pragma once

#include <QByteArrayView>
#include <QSize>

namespace pixolt {

// How a camera says its picture is stored: the EXIF orientation, 1 (rows from
// the top, columns from the left) to 8. Anything else, or a block that cannot
// be read, counts as 1: a broken tag never stops a picture.
inline constexpr int kUpright = 1;

// The orientation in an EXIF block: `block` is the TIFF structure ("II*\0"
// or "MM\0*" and its directories), with or without the "Exif\0\0" that
// starts a JPEG's APP1 marker.
int ExifOrientation(QByteArrayView block);

// A tag value as read from a file, 1 for anything outside 1 to 8.
int ValidOrientation(long value);

// Orientations 5 to 8 store the picture on its side.
bool SwapsSides(int orientation);

// The size the picture shows at once turned upright.
QSize UprightSize(QSize stored, int orientation);

} // namespace pixolt
