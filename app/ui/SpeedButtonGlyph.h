#pragma once

#include <QIcon>

class QColor;

namespace pixolt {

// The pictures of the preview's speed buttons when the icon theme has none.
enum class Glyph { None, RotateLeft, RotateRight, FlipVertical, MirrorHorizontal };

// A 16 x 16 picture drawn in `ink`: a turning arrow, or two arrowheads facing
// a line. Glyph::None gives an empty icon.
QIcon DrawnGlyph(Glyph glyph, const QColor& ink);

} // namespace pixolt
