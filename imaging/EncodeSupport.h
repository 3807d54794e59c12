#pragma once

// The format encoders behind EncodeImage, and what they share. Internal to
// imaging/. Each writes a whole file to `out` and returns false with the
// reason in `error` on failure. All are safe to call from several threads.

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace pixolt::encode {

bool EncodeJpeg(const QImage& frame, int quality, QIODevice& out, QString* error);
bool EncodePng(const QImage& frame, int compressionLevel, QIODevice& out, QString* error);
bool EncodeGif(const QImage& frame, QIODevice& out, QString* error);
bool EncodeBmp(const QImage& frame, QIODevice& out, QString* error);
// `compression` is a value of the compression parameter (EncoderValue).
bool EncodeTiff(const QImage& frame, quint32 compression, QIODevice& out, QString* error);
// `quality` 1 to 100, as for JPEG.
bool EncodeWebp(const QImage& frame, int quality, QIODevice& out, QString* error);
// `exif` (a TIFF structure) and `xmp` go into the file when not empty.
bool EncodeAvif(const QImage& frame, int quality, const QByteArray& exif, const QByteArray& xmp,
                QIODevice& out, QString* error);

// Appends a number in little-endian byte order (BMP and ICO headers).
void AppendLittleEndian16(QByteArray& out, quint16 value);
void AppendLittleEndian32(QByteArray& out, quint32 value);

// The frame over an opaque white background, in Format_RGB32. A 32-bit frame
// that is opaque throughout (a photo's) comes back as a view of its own
// pixels, valid while `frame` lives unchanged.
QImage CompositeOnWhite(const QImage& frame);

// True when the frame has an alpha channel with at least one pixel that is
// not fully opaque.
bool HasTransparency(const QImage& frame);

} // namespace pixolt::encode
