// TIFF decoding with libtiff: the first page, strips or tiles, the usual
// compressions. libtiff's RGBA interface reads most pages (1 to 16 bits a
// sample, greyscale, palette, RGB, CMYK, YCbCr); pages it refuses (other
// integer widths, floating point) and CMYK pages with a profile are read as
// their own samples (TiffSamples.h). The picture comes out as stored: the
// conversion turns it by the Orientation tag, which the header reports. An
// RGB or CMYK page's ICC profile brings it into sRGB; an untagged CMYK page
// takes libtiff's plain ink formula.
//
// A file is read through its device and never mapped: a source that became
// shorter while it was read (a file still being copied, a cut download)
// would end the whole process with SIGBUS where libtiff touched a mapped
// page past the new end. libtiff forgives strips and tiles whose byte counts
// run too long only on its mapped path, so a page whose pixels fail through
// the device is read once more from a copy of the whole file in memory,
// which that path reads as it read the mapped file.

#include "imaging/ColourProfile.h"
#include "imaging/DecodeSupport.h"
#include "imaging/ExifOrientation.h"
#include "imaging/TiffIo.h"
#include "imaging/TiffSamples.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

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

DecodeError NoMemory() {
    return {Kind::NoMemory, QStringLiteral("not enough memory to read the TIFF page")};
}

// The largest file read again whole when the pixels cannot be read through
// the device: as large as the largest buffer libtiff may allocate itself.
constexpr qint64 kMaxCopyBytes = tiff::kMaxSingleAllocation;

// A copy of the whole file in memory and a handle that reads it as a mapped
// file; it holds the page whose pixels it read.
struct Copy {
    std::unique_ptr<char[]> bytes;
    qint64 size = 0;
    QByteArray view;
    QBuffer buffer;
    tiff::Client client;
    tiff::TiffHandle tif;
};

// Reads the whole file on `device` into `copy` and opens it; false when it
// is larger than kMaxCopyBytes or the memory is not there.
bool CopyWhole(QIODevice& device, qint64 size, Copy& copy) {
    if (size <= 0 || size > kMaxCopyBytes || !device.seek(0)) return false;
    copy.bytes.reset(new (std::nothrow) char[size_t(size)]);
    if (!copy.bytes) return false;
    copy.size = ReadFully(device, copy.bytes.get(), size);
    copy.view = QByteArray::fromRawData(copy.bytes.get(), copy.size);
    copy.buffer.setBuffer(&copy.view);
    copy.buffer.open(QIODevice::ReadOnly);
    copy.client.device = &copy.buffer;
    copy.client.mapped = copy.view;
    copy.tif = tiff::Open(&copy.client, "r");
    return true;
}

// The page's ICC profile, empty when it has none.
QByteArrayView Profile(TIFF* tif) {
    uint32_t length = 0;
    const void* profile = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &profile) || !profile) return {};
    return QByteArrayView(static_cast<const char*>(profile), length);
}

// How the page's pixels are read: through libtiff's RGBA interface, or as
// the page's own samples where that interface refuses the layout or where a
// CMYK page brings a profile that interface would ignore.
struct Road {
    bool samples = false;
    tiff::SampleLayout layout;
    std::shared_ptr<const ColourConversion> cmyk; // the CMYK page's conversion

    // The same road: a conversion built again for the same profile is
    // another object.
    bool operator==(const Road& o) const {
        return samples == o.samples && layout == o.layout && bool(cmyk) == bool(o.cmyk);
    }
};

// The road for the current page; false, with the RGBA interface's reason
// in `why`, when neither reads it. The client's first error stays the one
// it had: what setting up the RGBA interface reports is no error of the
// file's.
bool ChooseRoad(TIFF* tif, tiff::Client& client, Road* road, QString* why) {
    tiff::SampleLayout layout;
    QString unread;
    const bool described = tiff::DescribeSamples(tif, &layout, &unread);
    if (described && layout.cmyk) {
        if (auto conversion = ConversionToSrgb(Profile(tif), ColourSamples::Cmyk)) {
            *road = {true, layout, std::move(conversion)};
            return true;
        }
    }
    // The RGBA interface's own check passes some layouts it then has no
    // reader for (16-bit CMYK, 2-bit RGB); setting it up tells.
    char rgba[1024] = {};
    if (TIFFRGBAImageOK(tif, rgba)) {
        char firstError[sizeof client.firstError];
        std::memcpy(firstError, client.firstError, sizeof firstError);
        TIFFRGBAImage probe;
        bool readable = TIFFRGBAImageBegin(&probe, tif, 0, rgba) != 0;
        if (readable) {
            readable = probe.put.any != nullptr;
            TIFFRGBAImageEnd(&probe);
        }
        std::memcpy(client.firstError, firstError, sizeof firstError);
        if (readable) {
            *road = {};
            return true;
        }
        if (!described && rgba[0] == '\0')
            std::snprintf(rgba, sizeof rgba, "%s", "no reader for this layout");
    }
    if (described) {
        *road = {true, layout, nullptr};
        return true;
    }
    *why = QString::fromLocal8Bit(rgba);
    return false;
}

// Reads the page's pixels into `image`: Format_ARGB32 for the samples road,
// libtiff's own words for the RGBA one. `noMemory` tells a buffer that could
// not be had from a failure of the data.
bool ReadPixels(TIFF* tif, const Road& road, QImage& image, bool* noMemory) {
    *noMemory = false;
    if (road.samples) return tiff::ReadSamples(tif, road.layout, road.cmyk.get(), image, noMemory);
    // libtiff would flip by the tag on its own (and never turn); the tag is
    // left to the conversion, which handles all eight.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    auto* raster = reinterpret_cast<uint32_t*>(image.bits());
    return TIFFReadRGBAImageOriented(tif, uint32_t(image.width()), uint32_t(image.height()), raster,
                                     ORIENTATION_TOPLEFT, 1) != 0;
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

// The page's pixels read once more, from a copy of the whole file, after
// they failed through the device with `reason` (see the top of this file).
// The error when they fail again, or none, with `copy` then holding the
// handle they came from.
DecodeError ReadFromCopy(QIODevice& device, qint64 fileSize, const tiff::Client& first,
                         const Road& road, QSize sourceSize, QImage& image, Copy& copy,
                         DecodeError reason) {
    if (!CopyWhole(device, fileSize, copy)) return reason;
    if (copy.size < fileSize)
        return {Kind::Truncated,
                QStringLiteral("truncated TIFF data (the file became shorter while it was read)")};
    Road same;
    QString ignored;
    if (!copy.tif || PageSize(copy.tif.get()) != sourceSize ||
        !ChooseRoad(copy.tif.get(), copy.client, &same, &ignored) || !(same == road))
        return {Kind::CannotRead, QStringLiteral("the TIFF file changed while it was read")};
    bool noMemory = false;
    if (ReadPixels(copy.tif.get(), road, image, &noMemory)) return {};
    if (noMemory) return NoMemory();
    reason = Unreadable(copy.client, "pixel data");
    // The reading through the device knew where the file ends.
    if (first.shortRead) reason.kind = Kind::Truncated;
    return reason;
}

} // namespace

DecodedImage DecodeTiff(QIODevice& device) {
    tiff::Client client;
    client.device = &device;
    // A buffer is memory already, which libtiff may read as a mapped file.
    auto* buffer = qobject_cast<QBuffer*>(&device);
    if (buffer) client.mapped = buffer->data();
    tiff::TiffHandle tif = tiff::Open(&client, buffer ? "r" : "rm");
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
    Road road;
    QString why;
    if (!ChooseRoad(tif.get(), client, &road, &why))
        return Failure({Kind::Unsupported, QStringLiteral("unsupported TIFF layout (%1)").arg(why)},
                       sourceSize);
    const qint64 fileSize = device.size();
    if (!StripsPresent(tif.get(), fileSize, height))
        return Failure(
            {Kind::Truncated, QStringLiteral("truncated TIFF data (too little for %1 x %2 pixels)")
                                  .arg(width)
                                  .arg(height)},
            sourceSize);
    DecodeError error;
    QImage image = AllocateImage(
        width, height, road.samples ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied,
        &error);
    if (image.isNull()) return Failure(error, sourceSize);

    bool noMemory = false;
    TIFF* read = tif.get(); // the handle the pixels came from
    Copy copy;
    if (!ReadPixels(read, road, image, &noMemory)) {
        if (noMemory) return Failure(NoMemory(), sourceSize);
        DecodeError reason = Unreadable(client, "pixel data");
        // A buffer was read as a mapped file already.
        if (!buffer)
            reason = ReadFromCopy(device, fileSize, client, road, sourceSize, image, copy, reason);
        if (reason.failed()) return Failure(reason, sourceSize);
        read = copy.tif.get();
    }

    if (!road.samples) {
        // libtiff fills 32-bit words with red in the lowest byte and alpha in
        // the highest, alpha premultiplied; the picture's rows are contiguous.
        auto* raster = reinterpret_cast<uint32_t*>(image.bits());
        bool opaque = true;
        const qsizetype count = qsizetype(width) * height;
        for (qsizetype i = 0; i < count; ++i) {
            const uint32_t p = raster[i];
            const uint32_t a = TIFFGetA(p);
            opaque = opaque && a == 255;
            raster[i] = qRgba(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), a);
        }
        if (opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    // A CMYK page's profile was applied as its samples were read.
    if (!road.cmyk) ConvertToSrgb(image, Profile(read));
    if (road.samples) FinishStraightAlpha(image);
    DecodedImage result;
    result.image = std::move(image);
    result.sourceSize = sourceSize;
    return result;
}

ImageHeader ReadTiffHeader(QIODevice& device) {
    // Opening reads the header and the first page's directory, no pixels.
    tiff::Client client;
    client.device = &device;
    tiff::TiffHandle tif = tiff::Open(&client, "rm");
    if (!tif) return HeaderFailure(Unreadable(client, "no readable first page"));
    ImageHeader header;
    header.size = PageSize(tif.get());
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(tif.get(), TIFFTAG_ORIENTATION, &orientation))
        header.orientation = ValidOrientation(orientation);
    return header;
}

} // namespace pixolt::decode
