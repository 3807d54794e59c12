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

} // namespace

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
