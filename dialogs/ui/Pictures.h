#pragma once

#include <QPixmap>
#include <QSize>

namespace pixolt {

// The pictures of the welcome pages (page 1 to 5: size, naming, filters,
// orientation, updates), drawn at run time so that they stay sharp at any
// screen scale and need no image files beside the program.
QPixmap WelcomePicture(int page, int side = 130);

// The program's own picture: a framed photograph.
QPixmap ProgramPicture(QSize size);

} // namespace pixolt
