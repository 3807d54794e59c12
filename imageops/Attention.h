#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

namespace pixolt {

// Fill's "attention" anchor: which part of a picture a crop keeps when it
// keeps the part with the most detail.
//
// `picture` is the source as decoded (shrunk on load or not), stored with
// the EXIF orientation `orientation` (1 to 8); it stands for the whole
// upright picture scaled to `placed`, of which a window of `window` pixels
// is kept. The answer is that window's top-left corner in `placed`, from
// (0, 0) to placed - window on each side.
//
// How it chooses: the upright picture is looked at near the output's scale
// (at most kAttentionSide pixels on its longer side), each pixel scored by
// its edge energy (the magnitude of the luminance's Laplacian) plus its
// saturation (the spread of its red, green and blue); among every position
// of the window it takes the one whose pixels score the most in sum, the
// nearest the centre among equals. A picture with no more detail anywhere
// than in the middle is cropped at the centre, as the centre anchor does.
QPoint AttentionCorner(const QImage& picture, int orientation, QSize placed, QSize window);

// The longer side of the picture the scores are taken on.
inline constexpr int kAttentionSide = 400;

} // namespace pixolt
