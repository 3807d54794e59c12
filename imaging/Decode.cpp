#include "imaging/Decode.h"

#include "imaging/DecodeSupport.h"
#include "imaging/ExifOrientation.h"
#include "imaging/Formats.h"
#include "imaging/RegularFile.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace pixolt {

using namespace decode;

namespace {

DecodeError Unrecognised(const QIODevice& device) {
    return {Kind::NotAnImage, device.size() == 0 ? QStringLiteral("empty file")
                                                 : QStringLiteral("not a supported image")};
}

DecodeError CannotOpen(const QString& reason) {
    return {Kind::CannotRead, QStringLiteral("cannot open the file: %1").arg(reason)};
}

DecodedImage DecodeDevice(QIODevice& device, QSize target) {
    const ImageFormat* format = SniffImage(device);
    if (!format) return Failure(Unrecognised(device));
    return format->decode(device, target);
}

qint64 ScaledLength(qint64 length, int eighths) {
    return (length * eighths + 7) / 8; // what libjpeg gives: rounded up
}

} // namespace

namespace decode {

namespace {

// libjpeg-turbo's inverse DCT has SIMD code at 1/8, 2/8, 4/8 and 8/8 only; at
// 3/8 and 5/8 to 7/8 it is plain C, and so is its chroma there, made by a
// larger IDCT in place of upsampling. Decoding at the next of the fast
// scales and resampling the larger picture costs less: on one core, to 1280
// wide, the 28 benchmark photos took 12 % less processor time, phone photos
// of 4032 x 3024 (6/8 before, 8/8 now) 21 % less; and the larger decode only
// brings the output nearer the exact downscale.
constexpr int kFastEighths[] = {1, 2, 4};

int CoverEighths(qint64 width, qint64 height, qint64 coverWidth, qint64 coverHeight) {
    if (coverWidth <= 0 || coverHeight <= 0) return 8;
    for (const int m : kFastEighths) {
        if (ScaledLength(width, m) >= coverWidth && ScaledLength(height, m) >= coverHeight)
            return m;
    }
    return 8;
}

} // namespace

// Doubled in 64 bits, since twice a large int would overflow. A default QSize is -1 x -1, which
// stays negative here and so gives 8, full size.
int JpegScaleEighths(qint64 width, qint64 height, QSize target) {
    return CoverEighths(width, height, 2 * qint64(target.width()), 2 * qint64(target.height()));
}

int JpegCoverEighths(qint64 width, qint64 height, QSize cover) {
    return CoverEighths(width, height, cover.width(), cover.height());
}

QSize JpegDecodedSize(QSize full, QSize target) {
    const int m = JpegScaleEighths(full.width(), full.height(), target);
    return QSize(int(ScaledLength(full.width(), m)), int(ScaledLength(full.height(), m)));
}

} // namespace decode

const ImageFormat* SniffImage(QIODevice& device) {
    return SniffFormat(device.peek(kSniffBytes));
}

QSize DecodedSize(const ImageHeader& header, QSize target) {
    const ImageFormat* format = FormatNamed(header.format);
    const bool sideways = SwapsSides(header.orientation);
    if (!format || !format->decodedSize) return header.StoredSize();
    // `target` is upright but the format compares it with the stored sides: a 4000 x 3000 picture
    // stored on its side and wanted at 300 x 400 has to be asked for at 400 x 300.
    return format->decodedSize(header.StoredSize(), sideways ? target.transposed() : target);
}

qint64 DecodeMemoryEstimate(const ImageHeader& header, QSize target) {
    const QSize s = DecodedSize(header, target);
    // A header may declare up to 2^31 pixels a side; counted no further than
    // the pixel limit, beyond which the picture is refused anyway.
    const qint64 pixels =
        std::min(qint64(qMax(s.width(), 0)) * qint64(qMax(s.height(), 0)), kMaxImagePixels + 1);
    return pixels * 4 + std::min(header.decoderBytes, qint64(1) << 50);
}

DecodedImage DecodeImage(const QString& path, QSize target) {
    QFile file;
    QString error;
    if (!OpenRegularFile(file, path, &error)) return Failure(CannotOpen(error));
    return DecodeDevice(file, target);
}

DecodedImage DecodeImageData(const QByteArray& data, QSize target) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return DecodeDevice(buffer, target);
}

DecodedImage DecodeImageDevice(QIODevice& device, QSize target) {
    return DecodeDevice(device, target);
}

DecodedImage DecodePreviewDevice(QIODevice& device, QSize cover) {
    const ImageFormat* format = SniffImage(device);
    if (!format) return Failure(Unrecognised(device));
    return (format->decodePreview ? format->decodePreview : format->decode)(device, cover);
}

ImageHeader ReadImageHeader(QIODevice& device) {
    const ImageFormat* format = SniffImage(device);
    if (!format) return HeaderFailure(Unrecognised(device));
    ImageHeader header = format->readHeader(device);
    header.format = format->name;
    header.orientation = ValidOrientation(header.orientation);
    header.size = UprightSize(header.size, header.orientation);
    if (!header.error.failed() && header.size.isEmpty())
        header.error = {Kind::Damaged, QStringLiteral("image has no pixels")};
    return header;
}

ImageHeader ReadImageHeader(const QString& path) {
    QFile file;
    QString error;
    if (!OpenRegularFile(file, path, &error)) return HeaderFailure(CannotOpen(error));
    return ReadImageHeader(file);
}

std::unique_ptr<RowStream> OpenRows(QIODevice& device, QSize target, DecodeError* error) {
    const ImageFormat* format = SniffImage(device);
    if (!format || !format->openRows) {
        if (error)
            *error = format ? DecodeError{Kind::Unsupported,
                                          QStringLiteral("no row stream for %1").arg(format->label)}
                            : Unrecognised(device);
        return nullptr;
    }
    DecodeError reason;
    std::unique_ptr<RowStream> rows = format->openRows(device, target, &reason);
    if (!rows && !reason.failed())
        reason = {Kind::Unsupported,
                  QStringLiteral("no row stream for this %1 file").arg(format->label)};
    if (error) *error = reason;
    return rows;
}

} // namespace pixolt
