#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace pixolt {

// Pictures larger than this many pixels are refused before any pixel memory
// is allocated (about 400 MB of 32-bit pixels).
inline constexpr qint64 kMaxImagePixels = 100'000'000;

// A decoded picture. `image` is Format_RGB32 when the picture is opaque and
// Format_ARGB32_Premultiplied when it has transparency. `sourceSize` is the
// full size from the file's header, also when the picture was decoded
// smaller (shrink-on-load). On failure `image` is null and `error` says why.
struct DecodedImage {
    QImage image;
    QSize sourceSize;
    QString error;
    bool ok() const { return !image.isNull(); }
};

// Decodes a file; the decoder is chosen by the file's content, not its name.
// When `target` is not empty, a JPEG may be decoded at a reduced DCT scale,
// keeping at least twice the target in each direction for the resampler.
DecodedImage DecodeImage(const QString& path, QSize target = {});
DecodedImage DecodeImageData(const QByteArray& data, QSize target = {});

// Width and height from the header alone, without decoding pixels.
struct ImageHeader {
    QSize size;
    QByteArray format; // "jpeg", "png", "gif", "bmp", "tiff", "ico"
    QString error;
    bool ok() const { return error.isEmpty() && size.isValid(); }
};
ImageHeader ReadImageHeader(const QString& path);

} // namespace pixolt
