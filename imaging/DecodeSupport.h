#pragma once

// What the format decoders share: the pixel limit, and the step that gives every decoded picture
// one of the two formats the engine works with. Internal to imaging/.

#include "imaging/Decode.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class QIODevice;

namespace pixolt::decode {

using Kind = DecodeErrorKind;

bool WithinPixelLimit(qint64 width, qint64 height);

// The DCT scale M (of M/8: 1, 2, 4 or 8, the scales libjpeg-turbo decodes
// with SIMD code; the others are slower than the next of these) at which a
// width x height JPEG is decoded for `target`: the smallest that keeps at
// least twice the target in both directions, 8 when the target is empty or
// larger than half the picture.
int JpegScaleEighths(qint64 width, qint64 height, QSize target);
// The smallest DCT scale M of 1, 2, 4 or 8 that gives at least `cover` in
// both directions; 8 when the cover is empty or larger than the picture.
int JpegCoverEighths(qint64 width, qint64 height, QSize cover);
// The size a JPEG of `full` pixels is decoded at for `target`.
QSize JpegDecodedSize(QSize full, QSize target);
DecodeError TooLargeError(qint64 width, qint64 height);

// A w x h picture of `format`, or a null image and the reason in `error`
// (no pixels, a size beyond the pixel limit, or not enough memory).
QImage AllocateImage(qint64 width, qint64 height, QImage::Format format, DecodeError* error);

// Turns a picture with straight (not premultiplied) alpha in Format_ARGB32
// into Format_RGB32 when every pixel is opaque, else into
// Format_ARGB32_Premultiplied. Works in place.
void FinishStraightAlpha(QImage& image);

// A row stream asked for a row above one it gave, or for the whole picture
// after rows: the caller's mistake, never the file's, but no picture either.
DecodeError OutOfOrder(int y);
DecodeError ReadAlready();

DecodedImage Failure(const DecodeError& reason, QSize sourceSize = {});
ImageHeader HeaderFailure(const DecodeError& reason);

// The picture size in a PNG file's first 24 bytes (signature and IHDR), or
// an empty size and the reason.
QSize PngSize(const QByteArray& head, DecodeError* error);

// Reads up to `size` bytes; fewer only at the end of the data or on a read
// error. Decoders call it from their libraries' read callbacks.
qint64 ReadFully(QIODevice& device, char* buffer, qint64 size);

// One decoder and one header reader per format. The device is positioned at
// the start of the file. Every function is safe to call from several threads
// at once, each with its own device.
DecodedImage DecodeJpeg(QIODevice& device, QSize target);
ImageHeader ReadJpegHeader(QIODevice& device);
// The rows of a JPEG read from `device`, which must outlive the stream.
std::unique_ptr<RowStream> OpenJpegRows(QIODevice& device, QSize target, DecodeError* error);
// A JPEG decoded for a preview that shows it at `cover` or less (see
// DecodePreviewDevice).
DecodedImage DecodeJpegPreview(QIODevice& device, QSize cover);
DecodedImage DecodePng(QIODevice& device);
// The rows of a PNG read from `device`, which must outlive the stream. Null
// with no error in `error` for an interlaced file, which is decoded whole.
std::unique_ptr<RowStream> OpenPngRows(QIODevice& device, QSize target, DecodeError* error);
ImageHeader ReadPngHeader(QIODevice& device);
DecodedImage DecodeGif(QIODevice& device);
ImageHeader ReadGifHeader(QIODevice& device);
DecodedImage DecodeBmp(QIODevice& device);
ImageHeader ReadBmpHeader(QIODevice& device);
DecodedImage DecodeTiff(QIODevice& device);
ImageHeader ReadTiffHeader(QIODevice& device);
DecodedImage DecodeIco(QIODevice& device);
ImageHeader ReadIcoHeader(QIODevice& device);
DecodedImage DecodeWebp(QIODevice& device);
ImageHeader ReadWebpHeader(QIODevice& device);
// HEIC and AVIF alike; `label` names the format in messages.
DecodedImage DecodeHeif(QIODevice& device, const char* label);
ImageHeader ReadHeifHeader(QIODevice& device, const char* label);
DecodedImage DecodeJxl(QIODevice& device);
ImageHeader ReadJxlHeader(QIODevice& device);

} // namespace pixolt::decode
