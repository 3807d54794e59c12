#include "imaging/Decode.h"

#include "imaging/DecodeSupport.h"

#include <QBuffer>
#include <QFile>

namespace pixolt {

using namespace decode;

namespace {

QString NotSupported() {
    return QStringLiteral("not a supported image");
}

Format Sniff(QIODevice& device) {
    return DetectFormat(device.peek(kSignatureBytes));
}

DecodedImage DecodeDevice(QIODevice& device, QSize target) {
    switch (Sniff(device)) {
    case Format::Jpeg:
        return DecodeJpeg(device, target);
    case Format::Png:
        return DecodePng(device);
    case Format::Gif:
        return DecodeGif(device);
    case Format::Bmp:
        return DecodeBmp(device);
    case Format::Tiff:
        return DecodeTiff(device);
    case Format::Ico:
        return DecodeIco(device);
    case Format::Unknown:
        break;
    }
    return Failure(device.size() == 0 ? QStringLiteral("empty file") : NotSupported());
}

qint64 ScaledLength(qint64 length, int eighths) {
    return (length * eighths + 7) / 8; // what libjpeg gives: rounded up
}

} // namespace

namespace decode {

int JpegScaleEighths(qint64 width, qint64 height, QSize target) {
    if (target.width() <= 0 || target.height() <= 0) return 8;
    for (int m = 1; m < 8; ++m) {
        if (ScaledLength(width, m) >= 2 * qint64(target.width()) &&
            ScaledLength(height, m) >= 2 * qint64(target.height()))
            return m;
    }
    return 8;
}

} // namespace decode

QSize DecodedSize(const ImageHeader& header, QSize target) {
    if (header.format != "jpeg") return header.size;
    const int m = JpegScaleEighths(header.size.width(), header.size.height(), target);
    return QSize(int(ScaledLength(header.size.width(), m)),
                 int(ScaledLength(header.size.height(), m)));
}

qint64 DecodeMemoryEstimate(const ImageHeader& header, QSize target) {
    const QSize s = DecodedSize(header, target);
    return qint64(qMax(s.width(), 0)) * qint64(qMax(s.height(), 0)) * 4 + header.decoderBytes;
}

DecodedImage DecodeImage(const QString& path, QSize target) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure(QStringLiteral("cannot open the file: %1").arg(file.errorString()));
    return DecodeDevice(file, target);
}

DecodedImage DecodeImageData(const QByteArray& data, QSize target) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return DecodeDevice(buffer, target);
}

ImageHeader ReadImageHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return HeaderFailure(QStringLiteral("cannot open the file: %1").arg(file.errorString()));
    const Format format = Sniff(file);
    ImageHeader header;
    switch (format) {
    case Format::Jpeg:
        header = ReadJpegHeader(file);
        break;
    case Format::Png:
        header = ReadPngHeader(file);
        break;
    case Format::Gif:
        header = ReadGifHeader(file);
        break;
    case Format::Bmp:
        header = ReadBmpHeader(file);
        break;
    case Format::Tiff:
        header = ReadTiffHeader(file);
        break;
    case Format::Ico:
        header = ReadIcoHeader(file);
        break;
    case Format::Unknown:
        return HeaderFailure(file.size() == 0 ? QStringLiteral("empty file") : NotSupported());
    }
    header.format = FormatName(format);
    if (header.error.isEmpty() && header.size.isEmpty())
        header.error = QStringLiteral("image has no pixels");
    return header;
}

} // namespace pixolt
