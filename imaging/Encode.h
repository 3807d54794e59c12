#pragma once

#include "imaging/EncoderParameters.h"
#include "imaging/EncoderSettings.h"
#include "imaging/Formats.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <span>

namespace pixolt {

// One of the installed image encoders, found by its MIME type: a format of
// the format table that has one.
using ImageEncoder = ImageFormat;

// Every format with an encoder offered by MIME type, in the table's order.
std::span<const ImageEncoder* const> ImageEncoders();

// The encoder whose MIME type equals `mimeType` exactly (letter case
// included), or null when there is none.
const ImageEncoder* FindEncoder(const QString& mimeType);

// Encodes `frame` (any QImage; the engine hands over 32-bit frames with or
// without alpha). `parameters` may be null. What each encoder makes of them:
// - JPEG: quality 1 to 100 from kEncoderQuality (default 75, values beyond
//   the range are clamped); 4:2:0 chroma subsampling; transparent pixels
//   are composited onto white.
// - PNG: 8 bits a sample; RGB when every pixel is opaque, else RGBA;
//   `pngCompressionLevel` is the zlib level (see EncoderSettings).
// - GIF: a palette of at most 256 colours made for the picture, dithered;
//   pixels with alpha below 128 become the one transparent index, all
//   others are opaque.
// - BMP: 24 bits when every pixel is opaque, else 32 bits with an alpha
//   mask (BITMAPV4HEADER, straight alpha).
// - TIFF: kEncoderCompression LZW (the default, with horizontal
//   prediction) or None keep colour and alpha (RGB, or RGBA with
//   unassociated alpha); CCITT3, CCITT4 and Rle write a bilevel picture:
//   composited onto white, thresholded at half brightness. Any other
//   compression value is an error.
// Returns the file's bytes, or an empty array and the reason in `error`.
// Safe to call from several threads at once.
QByteArray EncodeImage(const QImage& frame, const ImageEncoder& encoder,
                       const EncoderParameters* parameters, QString* error,
                       int pngCompressionLevel = kDefaultPngLevel);

// Encodes `frame` with any format's encoder (the icon's too), with what the
// request says. Empty, with the encoder's own reason in `error`, on failure.
QByteArray EncodeFrame(const QImage& frame, const ImageFormat& format, const EncodeRequest& request,
                       QString* error);

} // namespace pixolt
