/*
 * Gives preview callers a single entry point to PreviewImage, passing every argument through
 * unchanged, the row by reference.
 */
#include "imageops/RotateImageWindow.h"

#include "convert/ConvertImage.h"

namespace pixolt {

QImage RotateImageWindow(const QString& PathImage, qint32 WindowWidth, qint32 WindowHeight,
                         RowSettings& row, ConvertFailure* failure, bool autoOrient) {
    return PreviewImage(PathImage, WindowWidth, WindowHeight, row, failure, autoOrient);
}

} // namespace pixolt
