// TIFF decoding with libtiff's RGBA interface: the first page, strips or
// tiles, 1 to 16 bits a sample, greyscale, palette, RGB, CMYK, YCbCr, the
// usual compressions. The picture comes out as stored: the conversion turns
// it by the Orientation tag, which the header reports. An RGB page's ICC
// profile brings it into sRGB; CMYK pages keep libtiff's plain conversion.

#include "imaging/ColourProfile.h"
#include "imaging/DecodeSupport.h"
#include "imaging/ExifOrientation.h"
#include "imaging/TiffIo.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <climits>

namespace pixolt::decode {

namespace {

// libtiff tells its errors apart only by their words; a read that ran past
// the end of the file says the file was cut off.
DecodeErrorKind UnreadableKind(const tiff::Client& client, const QString& text) {
    if (client.shortRead) return Kind::Truncated;
    if (text.contains(QLatin1String("byte limit"))) return Kind::TooLarge; // of the open options
    if (text.contains(QLatin1String("memory"), Qt::CaseInsensitive)) return Kind::NoMemory;
    return Kind::Damaged;
}

DecodeError Unreadable(const tiff::Client& client, const char* fallback) {
    const QString text = client.firstError[0] ? client.Error() : QString::fromLatin1(fallback);
    return {UnreadableKind(client, text), QStringLiteral("unreadable TIFF data (%1)").arg(text)};
}

// The whole file as one block of memory: mapped when it is a file, the
// buffer itself when it is one, else read into `storage`.
QByteArrayView WholeData(QIODevice& device, QByteArray* storage) {
    if (auto* file = qobject_cast<QFile*>(&device)) {
        if (const uchar* p = file->map(0, file->size())) return QByteArrayView(p, file->size());
    }
    if (auto* buffer = qobject_cast<QBuffer*>(&device)) return buffer->data();
    *storage = device.readAll();
    return *storage;
}

QSize PageSize(TIFF* tif) {
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (width > INT_MAX || height > INT_MAX) return {-1, -1};
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

// Whether the page's strips or tiles lie in the file and, stored
// uncompressed, hold every row of the page; checked before the picture is
// allocated, as a short file can declare a page of hundreds of megabytes.
// Compressed data is left to the codec: a fax or JPEG page may shrink by
// far more than any fixed ratio.
bool StripsPresent(TIFF* tif, qint64 fileSize, uint32_t height) {
    const uint32_t count = TIFFNumberOfStrips(tif);
    qint64 present = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &error);
        const uint64_t length = TIFFGetStrileByteCountWithErr(tif, i, &error);
        if (error || offset >= uint64_t(fileSize)) continue;
        present += qint64(std::min<uint64_t>(length, uint64_t(fileSize) - offset));
    }
    if (present == 0) return false;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_NONE) return true;
    if (TIFFIsTiled(tif)) // the edge tiles may be stored cut short
        return count == 0 || present > qint64(TIFFTileSize64(tif)) * (count - 1);
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const qint64 planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    return present >= qint64(TIFFScanlineSize64(tif)) * height * planes;
}

} // namespace

DecodedImage DecodeTiff(QIODevice& device) {
    QByteArray storage;
    tiff::Client client;
    client.device = &device;
    client.mapped = WholeData(device, &storage);
    tiff::TiffHandle tif = tiff::Open(&client, "r");
    if (!tif) return Failure(Unreadable(client, "no readable first page"));
    uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    const QSize sourceSize = PageSize(tif.get());
    if (!WithinPixelLimit(width, height))
        return Failure(width == 0 || height == 0
                           ? DecodeError{Kind::Damaged, QStringLiteral("TIFF page has no pixels "
                                                                       "(%1 x %2)")
                                                            .arg(width)
                                                            .arg(height)}
                           : TooLargeError(width, height),
                       sourceSize);
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), why))
        return Failure(
            {Kind::Unsupported,
             QStringLiteral("unsupported TIFF layout (%1)").arg(QString::fromLocal8Bit(why))},
            sourceSize);
    if (!StripsPresent(tif.get(), client.mapped.size(), height))
        return Failure(
            {Kind::Truncated, QStringLiteral("truncated TIFF data (too little for %1 x %2 pixels)")
                                  .arg(width)
                                  .arg(height)},
            sourceSize);
    DecodeError error;
    QImage image = AllocateImage(width, height, QImage::Format_ARGB32_Premultiplied, &error);
    if (image.isNull()) return Failure(error, sourceSize);
    // libtiff would flip by the tag on its own (and never turn); the tag is
    // left to the conversion, which handles all eight.
    TIFFSetField(tif.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // libtiff fills 32-bit words with red in the lowest byte and alpha in the
    // highest, alpha premultiplied; the picture's rows are contiguous.
    auto* raster = reinterpret_cast<uint32_t*>(image.bits());
    if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster, ORIENTATION_TOPLEFT, 1))
        return Failure(Unreadable(client, "pixel data"), sourceSize);
    bool opaque = true;
    const qsizetype count = qsizetype(width) * height;
    for (qsizetype i = 0; i < count; ++i) {
        const uint32_t p = raster[i];
        const uint32_t a = TIFFGetA(p);
        opaque = opaque && a == 255;
        raster[i] = qRgba(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), a);
    }
    if (opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
    uint32_t profileLength = 0;
    const void* profile = nullptr;
    if (TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &profileLength, &profile) && profile)
        ConvertToSrgb(image, QByteArrayView(static_cast<const char*>(profile), profileLength));
    DecodedImage result;
    result.image = std::move(image);
    result.sourceSize = sourceSize;
    return result;
}

ImageHeader ReadTiffHeader(QIODevice& device) {
    // Opening reads the header and the first page's directory, no pixels.
    tiff::Client client;
    client.device = &device;
    tiff::TiffHandle tif = tiff::Open(&client, "r");
    if (!tif) return HeaderFailure(Unreadable(client, "no readable first page"));
    ImageHeader header;
    header.size = PageSize(tif.get());
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(tif.get(), TIFFTAG_ORIENTATION, &orientation))
        header.orientation = ValidOrientation(orientation);
    return header;
}

} // namespace pixolt::decode
