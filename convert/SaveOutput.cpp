#include "convert/SaveOutput.h"

#include "convert/OutputFormats.h"
#include "imaging/Encode.h"
#include "imaging/IcoWrite.h"

namespace pixolt {

void ParameterSets::Build(const EncoderSettings& settings) {
    ParamJPEG(jpeg, settings.jpegQuality);
    ParamTIFF(tiff, settings.tiffCompression);
}

QString SaveOutput(const QImage& frame, int formatIndex, const QString& path,
                   const ParameterSets& sets, QSize iconSize) {
    if (frame.isNull()) return QStringLiteral("there is no picture to write");
    QString error;
    if (formatIndex == kIconFormatIndex) {
        if (!WriteIcon(frame, path, iconSize.width(), iconSize.height(), &error))
            return error.isEmpty() ? QStringLiteral("the icon could not be written") : error;
        return {};
    }
    const QString mime = MimeTypeOf(formatIndex);
    const ImageEncoder* encoder = FindEncoder(mime);
    if (!encoder)
        return mime.isEmpty() ? QStringLiteral("there is no output format %1").arg(formatIndex)
                              : QStringLiteral("there is no encoder for %1").arg(mime);
    if (!SaveImage(frame, path, *encoder, ParametersFor(formatIndex, sets.jpeg, sets.tiff), &error))
        return error.isEmpty() ? QStringLiteral("the file could not be written") : error;
    return {};
}

} // namespace pixolt
