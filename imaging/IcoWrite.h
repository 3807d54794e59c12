#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pixolt {

// The picture of an icon output: `size` pixels (the icon size the user
// entered), the colour image at its top-left corner, cut off where it is
// larger and transparent where it is smaller, its own transparency kept, and
// a transparent band on the last four columns and the last four rows (the
// icon's mask). Format_ARGB32 (straight alpha).
QImage IconPicture(const QImage& colour, QSize size);

// A Windows icon file with that one picture: a 32-bit DIB entry (colour with
// alpha, plus the AND mask that older readers use) when both sides are below
// 256, else a PNG entry, the usual form for large icons (its directory
// fields say 0, "256 or more"; readers take the size from the PNG).
// Returns the file's bytes, or empty with the reason in `error`.
QByteArray EncodeIcon(const QImage& colour, QSize size, QString* error);

} // namespace pixolt
