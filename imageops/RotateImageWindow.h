#pragma once

#include "convert/ConvertFailure.h"
#include "imageops/RowSettings.h"

#include <QImage>
#include <QString>

namespace pixolt {

// Renders the file at preview size with the row's orientation: the frame is
// PreviewFrameSize of the source for a WindowWidth x WindowHeight box, turned
// on its side for a quarter turn. The row's OffsetX and OffsetY are set for
// that frame. The file is opened once and decoded with shrink-on-load for the
// box, then resampled once (the preview's part of ConvertImage's road). Null,
// with the failure, when the file cannot be read or gives no frame.
QImage RotateImageWindow(const QString& PathImage, qint32 WindowWidth, qint32 WindowHeight,
                         RowSettings& row, ConvertFailure* failure = nullptr,
                         bool autoOrient = true);

} // namespace pixolt
