#pragma once

// What a HEIF file's own boxes say of an item, read before libheif decodes
// it: the canvas size a grid item declares in its own data, which libheif
// (1.15) allocates before it decodes a tile, whatever the size the file's
// properties give the image; and the size the item shows once its rotation
// and clean aperture are applied, which libheif's handle gets wrong where the
// item's properties list the size after them.

#include <QSize>
#include <QtGlobal>

#include <optional>

class QIODevice;

namespace pixolt::decode {

struct HeifGrid {
    bool grid = false;           // the item is a grid
    std::optional<QSize> canvas; // the size its data declares, when it can be read
};

// What the file's boxes on `device` (the file spans [start, start + size))
// say of item `itemId`. The device's position is left anywhere.
HeifGrid HeifGridCanvas(QIODevice& device, qint64 start, qint64 size, quint32 itemId);

// The size item `itemId` shows: its coded size (ispe), then its clean
// aperture (clap) and rotation (irot) in the order the item lists them, as
// libheif applies them to the decoded picture; mirroring keeps the size.
// Nothing when the boxes give no coded size or a crop that cannot be made.
// The device's position is left anywhere.
std::optional<QSize> HeifShownSize(QIODevice& device, qint64 start, qint64 size, quint32 itemId);

} // namespace pixolt::decode
