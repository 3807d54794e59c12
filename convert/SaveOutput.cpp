#include "convert/SaveOutput.h"

#include "convert/OutputFormats.h"
#include "imaging/Encode.h"
#include "imaging/IcoWrite.h"
#include "imaging/SaveFile.h"

namespace pixolt {

void ParameterSets::Build(const EncoderSettings& settings) {
    ParamJPEG(jpeg, settings.jpegQuality);
    ParamTIFF(tiff, settings.tiffCompression);
}

QByteArray EncodeOutput(const QImage& frame, int formatIndex, const ParameterSets& sets,
                        QSize iconSize, QString* error) {
    QString reason;
    QByteArray bytes;
    if (frame.isNull()) {
        reason = QStringLiteral("there is no picture to write");
    } else if (formatIndex == kIconFormatIndex) {
        bytes = EncodeIcon(frame, iconSize, &reason);
        if (bytes.isEmpty() && reason.isEmpty()) reason = QStringLiteral("the icon could not be made");
    } else {
        const QString mime = MimeTypeOf(formatIndex);
        const ImageEncoder* encoder = FindEncoder(mime);
        if (!encoder) {
            reason = mime.isEmpty() ? QStringLiteral("there is no output format %1").arg(formatIndex)
                                    : QStringLiteral("there is no encoder for %1").arg(mime);
        } else {
            bytes = EncodeImage(frame, *encoder, ParametersFor(formatIndex, sets.jpeg, sets.tiff),
                                &reason);
            if (bytes.isEmpty() && reason.isEmpty())
                reason = QStringLiteral("the picture could not be encoded");
        }
    }
    if (error) *error = bytes.isEmpty() ? reason : QString();
    return bytes;
}

bool SameEncoding(int formatIndex, const ParameterSets& a, const ParameterSets& b) {
    const EncoderParameters* pa = ParametersFor(formatIndex, a.jpeg, a.tiff);
    const EncoderParameters* pb = ParametersFor(formatIndex, b.jpeg, b.tiff);
    if (!pa || !pb) return pa == pb;
    return *pa == *pb;
}

QString SaveOutput(const QImage& frame, int formatIndex, const QString& path,
                   const ParameterSets& sets, QSize iconSize) {
    QString error;
    const QByteArray bytes = EncodeOutput(frame, formatIndex, sets, iconSize, &error);
    if (bytes.isEmpty()) return error;
    if (!WriteFileAtomically(path, bytes, &error))
        return error.isEmpty() ? QStringLiteral("the file could not be written") : error;
    return {};
}

} // namespace pixolt
