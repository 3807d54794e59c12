#include "imaging/TiffSamples.h"

#include "imaging/ColourProfile.h"

#include <QFloat16>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace pixolt::tiff {

namespace {

bool Refuse(QString* why, const QString& text) {
    *why = text;
    return false;
}

// One sample of a row as 0 to 255. libtiff hands 16, 24, 32 and 64-bit
// samples over in the machine's byte order; narrower and odd widths stay
// packed from the highest bit of each byte, as the file stores them.
class SampleReader {
public:
    explicit SampleReader(const SampleLayout& layout)
        : layout_(layout), max_(layout.bits >= 32 ? 0xFFFFFFFFu : (1u << layout.bits) - 1),
          span_(layout.high - layout.low) {}

    uchar operator()(const uchar* row, qsizetype index) const {
        if (layout_.format == SAMPLEFORMAT_IEEEFP) return Fraction(Float(row, index));
        const quint32 v = Integer(row, index);
        if (layout_.bits == 8) return uchar(v);
        return uchar((quint64(v) * 255 + max_ / 2) / max_);
    }

private:
    double Float(const uchar* row, qsizetype index) const {
        switch (layout_.bits) {
        case 16: {
            qfloat16 h;
            std::memcpy(&h, row + index * 2, 2);
            return double(float(h));
        }
        case 32: {
            float f;
            std::memcpy(&f, row + index * 4, 4);
            return f;
        }
        default: {
            double d;
            std::memcpy(&d, row + index * 8, 8);
            return d;
        }
        }
    }

    uchar Fraction(double v) const {
        const double f = (v - layout_.low) / span_;
        if (!(f > 0.0)) return 0; // NaN too
        if (f >= 1.0) return 255;
        return uchar(f * 255.0 + 0.5);
    }

    quint32 Integer(const uchar* row, qsizetype index) const {
        switch (layout_.bits) {
        case 8:
            return row[index];
        case 16: {
            quint16 v;
            std::memcpy(&v, row + index * 2, 2);
            return v;
        }
        case 24: {
            const uchar* p = row + index * 3;
            return Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                       ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16
                       : quint32(p[0]) << 16 | quint32(p[1]) << 8 | quint32(p[2]);
        }
        case 32: {
            quint32 v;
            std::memcpy(&v, row + index * 4, 4);
            return v;
        }
        default: {
            const quint64 first = quint64(index) * layout_.bits;
            const quint64 last = first + layout_.bits - 1;
            quint64 acc = 0;
            for (quint64 b = first / 8; b <= last / 8; ++b)
                acc = acc << 8 | row[b];
            const int below = int(7 - last % 8);
            return quint32(acc >> below) & max_;
        }
        }
    }

    const SampleLayout& layout_;
    const quint32 max_;
    const double span_;
};

uchar Unpremultiply(uchar c, uchar a) {
    if (a == 0) return 0;
    return uchar(std::min(255, (int(c) * 255 + a / 2) / a));
}

struct FreeBuffer {
    void operator()(uchar* p) const { delete[] p; }
};
using Buffer = std::unique_ptr<uchar[], FreeBuffer>;

Buffer Allocate(qint64 bytes) {
    if (bytes <= 0 || quint64(bytes) > std::numeric_limits<size_t>::max()) return nullptr;
    return Buffer(new (std::nothrow) uchar[size_t(bytes)]);
}

// Turns row `y` of the band's planes into the picture's pixels.
void ConvertRow(const std::vector<Buffer>& planes, qint64 offset, const SampleLayout& layout,
                const ColourConversion* cmyk, uchar* out) {
    const SampleReader sample(layout);
    const int width = int(layout.width);
    // Sample `s` of pixel `x`: in the one plane, or in its own.
    auto at = [&](int x, int s) -> uchar {
        if (layout.planar) return sample(planes[size_t(s)].get() + offset, x);
        return sample(planes[0].get() + offset, qsizetype(x) * layout.samples + s);
    };
    auto* pixels = reinterpret_cast<QRgb*>(out);
    for (int x = 0; x < width; ++x) {
        const uchar a = layout.alpha >= 0 ? at(x, layout.alpha) : 255;
        uchar c[4];
        for (int s = 0; s < layout.colours; ++s) {
            c[s] = at(x, s);
            if (layout.premultiplied) c[s] = Unpremultiply(c[s], a);
        }
        if (layout.cmyk && cmyk) {
            // The ink amounts in place, for the profile's conversion below.
            std::memcpy(out + 4 * qsizetype(x), c, 4);
            continue;
        }
        QRgb p;
        if (layout.cmyk) {
            // libtiff's own formula, which its RGBA interface uses.
            const int k = 255 - c[3];
            p = qRgba(k * (255 - c[0]) / 255, k * (255 - c[1]) / 255, k * (255 - c[2]) / 255, a);
        } else if (layout.colours == 1) {
            const uchar v = layout.inverted ? uchar(255 - c[0]) : c[0];
            p = qRgba(v, v, v, a);
        } else {
            p = qRgba(c[0], c[1], c[2], a);
        }
        pixels[x] = p;
    }
    if (layout.cmyk && cmyk) {
        cmyk->ConvertRow(out, width);
        if (layout.alpha >= 0) {
            for (int x = 0; x < width; ++x)
                pixels[x] = (pixels[x] & 0x00FFFFFFu) | (QRgb(at(x, layout.alpha)) << 24);
        }
    }
}

} // namespace

bool DescribeSamples(TIFF* tif, SampleLayout* layout, QString* why) {
    SampleLayout l;
    uint16_t bits = 1, format = SAMPLEFORMAT_UINT, samples = 1, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    uint16_t photometric = 0;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        return Refuse(why, QStringLiteral("no photometric interpretation"));
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
        l.inverted = true;
        [[fallthrough]];
    case PHOTOMETRIC_MINISBLACK:
        l.colours = 1;
        break;
    case PHOTOMETRIC_RGB:
        l.colours = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inkset = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
        if (inkset != INKSET_CMYK)
            return Refuse(why, QStringLiteral("separated inks other than CMYK"));
        l.colours = 4;
        l.cmyk = true;
        break;
    }
    default:
        return Refuse(why, QStringLiteral("photometric interpretation %1").arg(photometric));
    }
    if (samples < l.colours) return Refuse(why, QStringLiteral("%1 samples a pixel").arg(samples));
    if (format == SAMPLEFORMAT_IEEEFP) {
        if (bits != 16 && bits != 32 && bits != 64)
            return Refuse(why, QStringLiteral("%1-bit floating point samples").arg(bits));
        double low = 0.0, high = 0.0;
        // A page may say which values its samples span; 0 to 1 otherwise.
        if (TIFFGetField(tif, TIFFTAG_SMINSAMPLEVALUE, &low) &&
            TIFFGetField(tif, TIFFTAG_SMAXSAMPLEVALUE, &high) && std::isfinite(low) &&
            std::isfinite(high) && high > low) {
            l.low = low;
            l.high = high;
        }
    } else if (format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_INT ||
               format == SAMPLEFORMAT_VOID) {
        // Signed samples are read as their bits, as the RGBA interface reads
        // 8 and 16-bit ones.
        if (bits < 1 || bits > 32) return Refuse(why, QStringLiteral("%1-bit samples").arg(bits));
    } else {
        return Refuse(why, QStringLiteral("sample format %1").arg(format));
    }

    // The first extra sample is alpha when it says so; an unspecified one
    // beside three or more others, and a fourth sample of RGB without a
    // word, are taken for premultiplied alpha, as libtiff's RGBA interface
    // takes them.
    uint16_t extras = 0;
    const uint16_t* kinds = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extras, &kinds);
    if (samples > l.colours) {
        if (extras >= 1 && kinds) {
            switch (kinds[0]) {
            case EXTRASAMPLE_ASSOCALPHA:
                l.premultiplied = true;
                l.alpha = l.colours;
                break;
            case EXTRASAMPLE_UNASSALPHA:
                l.alpha = l.colours;
                break;
            default:
                if (samples > 3) {
                    l.alpha = l.colours;
                    l.premultiplied = true;
                }
                break;
            }
        } else if (extras == 0 && photometric == PHOTOMETRIC_RGB && samples == 4) {
            l.alpha = 3;
            l.premultiplied = true;
        }
    }
    l.bits = bits;
    l.format = format;
    l.samples = samples;
    l.planar = planar == PLANARCONFIG_SEPARATE;
    l.tiled = TIFFIsTiled(tif) != 0;
    *layout = l;
    return true;
}

bool ReadSamples(TIFF* tif, const SampleLayout& layout, const ColourConversion* cmyk, QImage& image,
                 bool* noMemory) {
    *noMemory = false;
    const int planeCount = layout.planar ? layout.samples : 1;
    // A row of one plane: all samples of a pixel, or the one sample.
    const qint64 rowBytes = qint64(TIFFScanlineSize64(tif));
    uint32_t bandRows = 0, tileWidth = 0;
    qint64 tileRowBytes = 0, tileBytes = 0;
    if (layout.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &bandRows);
        tileRowBytes = qint64(TIFFTileRowSize64(tif));
        tileBytes = qint64(TIFFTileSize64(tif));
        if (tileWidth == 0 || bandRows == 0 || tileRowBytes <= 0 || tileBytes <= 0) return false;
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &bandRows);
        bandRows = std::clamp<uint32_t>(bandRows, 1, layout.height);
    }
    if (rowBytes <= 0) return false;

    // One strip (or one row of tiles) of each plane at a time.
    std::vector<Buffer> planes;
    for (int p = 0; p < planeCount; ++p) {
        planes.push_back(Allocate(rowBytes * bandRows));
        if (!planes.back()) {
            *noMemory = true;
            return false;
        }
    }
    Buffer tile = layout.tiled ? Allocate(tileBytes) : nullptr;
    if (layout.tiled && !tile) {
        *noMemory = true;
        return false;
    }

    for (uint32_t top = 0; top < layout.height; top += bandRows) {
        const uint32_t rows = std::min(bandRows, layout.height - top);
        for (int p = 0; p < planeCount; ++p) {
            uchar* band = planes[size_t(p)].get();
            // What a short strip leaves unset reads as zeros.
            std::memset(band, 0, size_t(rowBytes) * rows);
            if (!layout.tiled) {
                const uint32_t strip = TIFFComputeStrip(tif, top, uint16_t(p));
                if (TIFFReadEncodedStrip(tif, strip, band, tmsize_t(rowBytes) * rows) < 0)
                    return false;
                continue;
            }
            for (uint32_t x = 0; x < layout.width; x += tileWidth) {
                const uint32_t index = TIFFComputeTile(tif, x, top, 0, uint16_t(p));
                if (TIFFReadEncodedTile(tif, index, tile.get(), tmsize_t(tileBytes)) < 0)
                    return false;
                const qint64 column = qint64(x / tileWidth) * tileRowBytes;
                const qint64 length = std::min(tileRowBytes, rowBytes - column);
                for (uint32_t r = 0; r < rows && length > 0; ++r)
                    std::memcpy(band + qint64(r) * rowBytes + column,
                                tile.get() + qint64(r) * tileRowBytes, size_t(length));
            }
        }
        for (uint32_t r = 0; r < rows; ++r)
            ConvertRow(planes, qint64(r) * rowBytes, layout, cmyk, image.scanLine(int(top + r)));
    }
    return true;
}

} // namespace pixolt::tiff
