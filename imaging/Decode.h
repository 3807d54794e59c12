#pragma once

#include "imaging/DecodeError.h"
#include "imaging/ExifOrientation.h"
#include "imaging/RowStream.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;

namespace pixolt {

struct ImageFormat;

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
    DecodeError error;
    bool ok() const { return !image.isNull(); }
};

// Decodes a file; the decoder is chosen by the file's content, not its name.
// When `target` is not empty, a JPEG may be decoded at a reduced DCT scale,
// keeping at least twice the target in each direction for the resampler.
DecodedImage DecodeImage(const QString& path, QSize target = {});
DecodedImage DecodeImageData(const QByteArray& data, QSize target = {});
// The same from an open device positioned at the start of the picture.
DecodedImage DecodeImageDevice(QIODevice& device, QSize target = {});

// A picture for a preview that shows it at `cover` pixels or less (the
// stored picture's size, on its side for orientations 5 to 8): a JPEG is
// decoded at the smallest DCT scale M/8 that still gives `cover` in both
// directions, without the margin DecodeImage keeps for the resampler, and a
// progressive JPEG at 1/8 only as far as its first scans that hold every
// component's DC coefficients, which are all a 1/8 picture is made of.
// Colour profiles and CMYK are treated as DecodeImage treats them; other
// formats decode as there. Failures read as DecodeImage's.
DecodedImage DecodePreviewDevice(QIODevice& device, QSize cover);

// A JPEG file decoded row by row at the scale DecodeImage would choose for
// `target`, so that the whole picture never lies in memory. Null, with the
// reason in `error`, when the file cannot be opened, is no JPEG the decoder
// can start on, or is too large.
std::unique_ptr<RowStream> OpenJpegRows(const QString& path, QSize target, DecodeError* error);

// The same for an open device positioned at the start of the picture, for any
// format with a row stream; the device must outlive the stream. Null with the
// reason for a format or a file without one (an interlaced PNG).
std::unique_ptr<RowStream> OpenRows(QIODevice& device, QSize target, DecodeError* error);

// The format of the picture on `device` by its first bytes, which stay
// unread; null when it is none the program reads.
const ImageFormat* SniffImage(QIODevice& device);

// Width and height from the header alone, without decoding pixels.
struct ImageHeader {
    // The size the picture shows: the stored size turned upright by
    // `orientation`, which is what the list, the viewer and the target size
    // go by. Decoders always give the stored picture (StoredSize()).
    QSize size;
    int orientation = 1; // the source's EXIF orientation, 1 to 8
    QByteArray format;   // ImageFormat::name: "jpeg", "png", "gif", "bmp", "tiff", "ico", ...
    DecodeError error;
    // Memory a decoder holds beside the picture itself for the whole decode:
    // a progressive or multi-scan JPEG keeps every DCT coefficient of the
    // full-size picture (128 bytes per 8 x 8 block of each component).
    qint64 decoderBytes = 0;
    bool ok() const { return !error.failed() && size.isValid(); }
    QSize StoredSize() const { return UprightSize(size, orientation); }
};
ImageHeader ReadImageHeader(const QString& path);
// The same from an open device, positioned at the start; it is left
// wherever the header ended.
ImageHeader ReadImageHeader(QIODevice& device);

// The size DecodeImage gives a picture of `header` for `target`: JPEG files
// are shrunk on load by the largest DCT scale M/8 that keeps at least twice
// the target in each direction; formats without shrink-on-load decode at
// their full size. `target` is upright, as `header.size`; the answer is the
// stored picture's, on its side for orientations 5 to 8.
QSize DecodedSize(const ImageHeader& header, QSize target);

// About how many bytes decoding a picture of `header` for `target` holds at
// its peak: the decoded picture and the decoder's own stores.
qint64 DecodeMemoryEstimate(const ImageHeader& header, QSize target);

} // namespace pixolt
