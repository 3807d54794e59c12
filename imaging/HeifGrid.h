#pragma once

// What a HEIF file's own boxes say of an item, read before libheif decodes
// it: the canvas size a grid item declares in its own data, which libheif
// (1.15) allocates before it decodes a tile, whatever the size the file's
// properties give the image; and the size the item shows once its rotation
// and clean aperture are applied, which libheif's handle gets wrong where the
// item's properties list the size after them.

#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <optional>
#include <vector>

class QIODevice;

namespace pixolt::decode {

struct HeifGrid {
    bool grid = false;           // the item is a grid
    std::optional<QSize> canvas; // the size its data declares, when it can be read
};

// What the file's boxes on `device` (the file spans [start, start + size))
// say of item `itemId`. The device's position is left anywhere.
HeifGrid HeifGridCanvas(QIODevice& device, qint64 start, qint64 size, quint32 itemId);

// One of an item's transformations, in the order the item lists them.
struct HeifStep {
    enum class Kind { Turn, Mirror, Crop } kind;
    int quarterTurns = 0;    // Turn: quarter turns anticlockwise, 1 to 3
    bool upsideDown = false; // Mirror: top to bottom, else left to right
    QRect kept;              // Crop: the part kept of the picture as it stands then
};

// The coded size of an item (ispe) and what its transformations make of it:
// the clean aperture (clap), rotation (irot) and mirroring (imir) in the
// order the item lists them, as libheif applies them to the decoded
// picture, and the size the item then shows.
struct HeifLayout {
    QSize coded;
    std::vector<HeifStep> steps;
    QSize shown;
};

// The layout of item `itemId`; nothing when the boxes give no coded size or
// a transformation that cannot be read or made. The device's position is
// left anywhere.
std::optional<HeifLayout> HeifItemLayout(QIODevice& device, qint64 start, qint64 size,
                                         quint32 itemId);

} // namespace pixolt::decode
