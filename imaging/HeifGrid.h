#pragma once

// The canvas size a HEIF grid item declares in its own data. libheif (1.15)
// allocates a grid's canvas at that size before it decodes a tile, whatever
// the size the file's properties give the image; the decoder checks it first.

#include <QSize>
#include <QtGlobal>

#include <optional>

class QIODevice;

namespace pixolt::decode {

// The output size of item `itemId` when it is a grid, read from the file's
// boxes on `device` (the file spans [start, start + size)); nothing when the
// item is no grid or its grid data cannot be found. The device's position is
// left anywhere.
std::optional<QSize> HeifGridCanvas(QIODevice& device, qint64 start, qint64 size, quint32 itemId);

} // namespace pixolt::decode
