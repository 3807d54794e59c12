// BMP files, read by the DIB reader of BmpDib.cpp. Qt's own BMP reader
// rejects the 56-byte (V3) header and accepts files cut short, so the
// program reads BMP itself.

#include "imaging/BmpDib.h"
#include "imaging/DecodeSupport.h"

#include <QIODevice>

namespace pixolt::decode {

namespace {
// File header, the largest info header, and bit-field masks after it.
constexpr qint64 kHeaderBytes = 14 + 124 + 16;
// A BMP of the largest allowed picture at 32 bits is about 400 MB.
constexpr qint64 kMaxFileBytes = kMaxImagePixels * 4 + (64 << 20);
} // namespace

DecodedImage DecodeBmp(QIODevice& device) {
    // The header first, so that a huge or broken file is refused unread.
    DecodeError error;
    const QSize size = DibSize(device.peek(kHeaderBytes), DibKind::File, &error);
    if (size.isEmpty()) return Failure(error);
    if (!WithinPixelLimit(size.width(), size.height()))
        return Failure(TooLargeError(size.width(), size.height()), size);
    if (device.size() > kMaxFileBytes)
        return Failure(
            {Kind::TooLarge, QStringLiteral("BMP file too large (%1 bytes)").arg(device.size())},
            size);
    const QByteArray data = device.readAll();
    DecodedImage result = DecodeDib(data, DibKind::File);
    result.sourceSize = size;
    return result;
}

ImageHeader ReadBmpHeader(QIODevice& device) {
    ImageHeader header;
    header.size = DibSize(device.read(kHeaderBytes), DibKind::File, &header.error);
    return header;
}

} // namespace pixolt::decode
