#include "convert/SaveOutput.h"

#include "convert/FormatShim.h"

#include <QImageWriter>
#include <QSaveFile>

namespace pixolt {

QString SaveOutput(const QImage& frame, int formatIndex, const QString& path,
                   const EncoderSettings& encoder, QSize iconSize) {
    Q_UNUSED(iconSize);
    if (frame.isNull()) return QStringLiteral("no picture to write");
    static const char* const kFormats[] = {"jpeg", "jpeg", "gif", "bmp", "png", "tiff", "tiff", "ico"};
    if (formatIndex < 0 || formatIndex > 7) return QStringLiteral("no such output format");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    QImageWriter writer(&file, kFormats[formatIndex]);
    if (formatIndex <= 1) writer.setQuality(encoder.jpegQuality);
    QImage image = frame;
    if (formatIndex <= 1 || formatIndex == 3) image = frame.convertToFormat(QImage::Format_RGB32);
    if (!writer.write(image)) {
        file.cancelWriting();
        return writer.errorString();
    }
    if (!file.commit()) return file.errorString();
    return {};
}

} // namespace pixolt
