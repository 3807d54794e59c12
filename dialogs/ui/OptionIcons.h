#pragma once

#include <QIcon>

namespace pixolt {

// Pictures of the settings dialog: the five page buttons (0 general, 1 image,
// 2 language, 3 updates, 4 other) and the two links at the bottom. The
// desktop's icon theme is used where it has a fitting icon; otherwise a
// drawn picture, so that the buttons never stand empty.
enum class OptionPicture { General, Image, Language, Updates, Other, Documentation, Support };

QIcon OptionIcon(OptionPicture picture);

// The drawn picture alone, at a given edge length.
QPixmap DrawOptionPicture(OptionPicture picture, int size);

} // namespace pixolt
