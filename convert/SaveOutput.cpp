#include "convert/SaveOutput.h"

#include "imaging/Encode.h"
#include "imaging/Formats.h"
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
    } else if (const OutputFormat* output = FindOutput(formatIndex); !output) {
        reason = QStringLiteral("there is no output format %1").arg(formatIndex);
    } else {
        EncodeRequest request;
        request.parameters = ParametersFor(formatIndex, sets.jpeg, sets.tiff);
        request.iconSize = iconSize;
        bytes = EncodeFrame(frame, *output->format, request, &reason);
        if (bytes.isEmpty() && reason.isEmpty())
            reason = QStringLiteral("the picture could not be encoded");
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
