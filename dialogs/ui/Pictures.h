#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace pixolt {

// The pictures of the welcome pages (page 1 to 5: size, naming, filters,
// orientation, updates), drawn at run time so that they stay sharp at any
// screen scale and need no image files beside the program.
QPixmap WelcomePicture(int page, int side = 130);

// The program's icon (app/icons/pixoltx.svg) drawn as large as fits size,
// centred, transparent around it; an empty picture of that size when the
// icon cannot be read.
QPixmap ProgramPicture(QSize size);

// The program's icon at the sizes windows, task bars and the tray ask for.
QIcon ProgramIcon();

} // namespace pixolt
