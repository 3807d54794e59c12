#pragma once

// The canvas size a HEIF grid item declares in its own data. libheif (1.15)
// allocates a grid's canvas at that size before it decodes a tile, whatever
// the size the file's properties give the image; the decoder checks it first.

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

} // namespace pixolt::decode
