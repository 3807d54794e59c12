#include "imaging/BmpDib.h"

#include "imaging/DecodeSupport.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <vector>

namespace pixolt::decode {

namespace {

constexpr qint64 kFileHeaderSize = 14;

enum Compression : quint32 {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitFields = 6,
};

struct Header {
    qint64 width = 0;
    qint64 height = 0; // rows of the picture (an icon's AND mask not counted)
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = kRgb;
    std::array<quint32, 4> masks{}; // red, green, blue, alpha
    qint64 paletteOffset = 0;
    int paletteEntrySize = 4;
    qint64 colorsUsed = 0;
    qint64 pixelOffset = 0;
};

quint32 U32(QByteArrayView d, qint64 at) {
    return qFromLittleEndian<quint32>(d.data() + at);
}
quint16 U16(QByteArrayView d, qint64 at) {
    return qFromLittleEndian<quint16>(d.data() + at);
}

DecodeError Truncated() {
    return {Kind::Truncated, QStringLiteral("truncated BMP data")};
}

bool ParseHeader(QByteArrayView d, DibKind kind, Header* h, DecodeError* error) {
    const qint64 start = kind == DibKind::File ? kFileHeaderSize : 0;
    if (d.size() < start + 4) return *error = Truncated(), false;
    const qint64 headerSize = U32(d, start);
    const bool core = headerSize == 12;
    // The sizes of the header's versions: OS/2 1.x, OS/2 2.x at its
    // shortest and whole, BITMAPINFOHEADER and its V2 to V5 successors. The
    // format's readers refuse any other, whose fields cannot be told apart
    // from what follows them.
    static constexpr qint64 kHeaderSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
    if (std::find(std::begin(kHeaderSizes), std::end(kHeaderSizes), headerSize) ==
        std::end(kHeaderSizes)) {
        *error = {Kind::Damaged,
                  QStringLiteral("unreadable BMP data (invalid header size %1)").arg(headerSize)};
        return false;
    }
    if (d.size() < start + headerSize) return *error = Truncated(), false;
    qint64 rawHeight = 0;
    if (core) {
        h->width = U16(d, start + 4);
        rawHeight = U16(d, start + 6);
        h->bitCount = U16(d, start + 10);
        h->paletteEntrySize = 3;
    } else {
        h->width = static_cast<qint32>(U32(d, start + 4));
        rawHeight = static_cast<qint32>(U32(d, start + 8));
        h->bitCount = U16(d, start + 14);
        if (headerSize >= 20) h->compression = U32(d, start + 16);
        if (headerSize >= 36) h->colorsUsed = U32(d, start + 32);
    }
    // OS/2 2.x headers (16 and 64 bytes) number their compressions
    // differently: 3 is Huffman 1D and 4 is RLE24.
    const bool windowsSize = headerSize == 40 || headerSize == 52 || headerSize == 56 ||
                             headerSize == 108 || headerSize == 124;
    if (!core && !windowsSize && (h->compression == 3 || h->compression == 4)) {
        *error = {Kind::Unsupported, QStringLiteral("unsupported BMP compression (OS/2 %1)")
                                         .arg(h->compression == 3 ? QStringLiteral("Huffman")
                                                                  : QStringLiteral("RLE24"))};
        return false;
    }

    h->topDown = rawHeight < 0;
    h->height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (kind == DibKind::Icon) h->height /= 2;
    if (h->width <= 0 || h->height <= 0) {
        *error = {Kind::Damaged, QStringLiteral("unreadable BMP data (invalid size %1 x %2)")
                                     .arg(h->width)
                                     .arg(rawHeight)};
        return false;
    }

    switch (h->bitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        // 64 bits a pixel and 0 (for embedded JPEG or PNG) exist; other depths do not.
        *error = {h->bitCount == 64 || h->bitCount == 0 ? Kind::Unsupported : Kind::Damaged,
                  QStringLiteral("unsupported BMP bit depth %1").arg(h->bitCount)};
        return false;
    }
    const quint32 c = h->compression;
    const bool valid =
        c == kRgb || (c == kRle8 && h->bitCount == 8) || (c == kRle4 && h->bitCount == 4) ||
        ((c == kBitFields || c == kAlphaBitFields) && (h->bitCount == 16 || h->bitCount == 32));
    if (!valid) {
        if (c == kJpeg || c == kPng)
            *error = {Kind::Unsupported,
                      QStringLiteral("unsupported BMP compression (embedded %1)")
                          .arg(c == kJpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG"))};
        else
            *error = {Kind::Unsupported,
                      QStringLiteral("unsupported BMP compression %1 with %2 bits")
                          .arg(c)
                          .arg(h->bitCount)};
        return false;
    }

    qint64 afterHeader = start + headerSize;
    if (c == kBitFields || c == kAlphaBitFields) {
        const int maskCount = c == kAlphaBitFields ? 4 : 3;
        if (headerSize >= 52) {
            // The masks are part of the V2 and later headers.
            for (int i = 0; i < 3; ++i)
                h->masks[i] = U32(d, start + 40 + 4 * i);
            if (headerSize >= 56) h->masks[3] = U32(d, start + 52);
        } else {
            // They follow a 40-byte header.
            if (d.size() < afterHeader + 4 * maskCount) return *error = Truncated(), false;
            for (int i = 0; i < maskCount; ++i)
                h->masks[i] = U32(d, afterHeader + 4 * i);
            afterHeader += 4 * maskCount;
        }
    } else if (h->bitCount == 16) {
        h->masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (h->bitCount == 32) {
        h->masks = {0x00FF0000, 0x0000FF00, 0x000000FF, kind == DibKind::Icon ? 0xFF000000u : 0u};
    }
    h->paletteOffset = afterHeader;

    if (h->bitCount <= 8) {
        const qint64 maxColors = qint64(1) << h->bitCount;
        if (h->colorsUsed > maxColors) {
            *error = {Kind::Damaged,
                      QStringLiteral("unreadable BMP data (%1 palette colours for %2 bits)")
                          .arg(h->colorsUsed)
                          .arg(h->bitCount)};
            return false;
        }
        if (h->colorsUsed == 0) h->colorsUsed = maxColors;
    } else {
        h->colorsUsed = 0; // a palette beside direct colours is only a display hint
    }
    const qint64 paletteEnd = h->paletteOffset + h->colorsUsed * h->paletteEntrySize;
    h->pixelOffset = paletteEnd;
    if (kind == DibKind::File) {
        const qint64 declared = U32(d, 10);
        if (declared != 0) h->pixelOffset = declared;
    }
    return true;
}

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint64 max = 0;

    explicit Channel(quint32 m) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        const int bits = 32 - std::countl_zero(m) - shift;
        max = (quint64(1) << bits) - 1;
    }
    int operator()(quint32 pixel) const {
        if (!mask) return 0;
        const quint64 v = (pixel & mask) >> shift;
        return static_cast<int>((v * 255 + max / 2) / max);
    }
};

std::vector<QRgb> ReadPalette(QByteArrayView d, const Header& h) {
    std::vector<QRgb> palette(256, qRgb(0, 0, 0)); // missing entries and bad indices: black
    for (qint64 i = 0; i < h.colorsUsed; ++i) {
        const qint64 at = h.paletteOffset + i * h.paletteEntrySize;
        if (at + 3 > d.size()) break;
        const auto* p = reinterpret_cast<const uchar*>(d.data() + at);
        palette[i] = qRgb(p[2], p[1], p[0]);
    }
    return palette;
}

qint64 Stride(qint64 width, int bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

// The row of the picture that the n-th stored row is.
int RowOf(const Header& h, qint64 stored) {
    return static_cast<int>(h.topDown ? stored : h.height - 1 - stored);
}

// Whether the data holds every row the header declares (the last one
// without its padding).
bool RowsPresent(QByteArrayView d, const Header& h) {
    const qint64 stride = Stride(h.width, h.bitCount);
    const qint64 lastRowBytes = (h.width * h.bitCount + 7) / 8;
    return h.pixelOffset + stride * (h.height - 1) + lastRowBytes <= d.size();
}

void DecodeUncompressed(QByteArrayView d, const Header& h, const std::vector<QRgb>& palette,
                        QImage& image) {
    const qint64 stride = Stride(h.width, h.bitCount);
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    const int w = static_cast<int>(h.width);
    for (qint64 r = 0; r < h.height; ++r) {
        const auto* in = reinterpret_cast<const uchar*>(d.data() + h.pixelOffset + r * stride);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(RowOf(h, r)));
        switch (h.bitCount) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const int perByte = 8 / h.bitCount;
            const int valueMask = (1 << h.bitCount) - 1;
            for (int x = 0; x < w; ++x) {
                const int shift = 8 - h.bitCount * (x % perByte + 1);
                out[x] = palette[(in[x / perByte] >> shift) & valueMask];
            }
            break;
        }
        case 24:
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            break;
        case 16:
        case 32:
            for (int x = 0; x < w; ++x) {
                const quint32 p = h.bitCount == 16 ? qFromLittleEndian<quint16>(in + 2 * x)
                                                   : qFromLittleEndian<quint32>(in + 4 * x);
                out[x] = qRgba(red(p), green(p), blue(p), alpha.mask ? alpha(p) : 255);
            }
            break;
        }
    }
}

// RLE4 and RLE8. Pixels the stream skips (delta codes, early line and
// bitmap ends) stay transparent. Data that ends before the end-of-bitmap
// code while rows remain is an error. Without `image` the codes are only
// walked, which tells a broken stream before the picture is allocated: a
// few bytes of codes can declare a picture of hundreds of megabytes.
bool DecodeRle(QByteArrayView d, const Header& h, const std::vector<QRgb>& palette, QImage* image,
               DecodeError* error) {
    if (image) image->fill(0);
    const auto* data = reinterpret_cast<const uchar*>(d.data());
    const qint64 end = d.size();
    qint64 pos = h.pixelOffset;
    qint64 x = 0, row = 0;
    const bool four = h.compression == kRle4;
    auto put = [&](int index) {
        if (image && x < h.width && row < h.height)
            reinterpret_cast<QRgb*>(image->scanLine(RowOf(h, row)))[x] = palette[index];
        ++x;
    };
    while (row < h.height) {
        if (pos + 2 > end) return *error = Truncated(), false;
        const int count = data[pos];
        const int code = data[pos + 1];
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < h.width; ++i)
                put(four ? (i % 2 == 0 ? code >> 4 : code & 15) : code);
        } else if (code == 0) { // end of line
            x = 0;
            ++row;
        } else if (code == 1) { // end of bitmap
            break;
        } else if (code == 2) { // delta
            if (pos + 2 > end) return *error = Truncated(), false;
            x += data[pos];
            row += data[pos + 1];
            pos += 2;
        } else { // a literal run of `code` pixels, padded to a 16-bit boundary
            const qint64 bytes = four ? (code + 1) / 2 : code;
            if (pos + bytes > end) return *error = Truncated(), false;
            for (int i = 0; i < code; ++i)
                put(four ? (i % 2 == 0 ? data[pos + i / 2] >> 4 : data[pos + i / 2] & 15)
                         : data[pos + i]);
            pos += bytes + (bytes & 1);
        }
    }
    return true;
}

// An icon's AND mask: one bit a pixel, 1 = transparent, after the colour rows.
void ApplyAndMask(QByteArrayView d, const Header& h, QImage& image) {
    const qint64 stride = Stride(h.width, 1);
    const qint64 start = h.pixelOffset + Stride(h.width, h.bitCount) * h.height;
    if (start + stride * h.height > d.size()) return; // no mask: opaque
    for (qint64 r = 0; r < h.height; ++r) {
        const auto* in = reinterpret_cast<const uchar*>(d.data() + start + r * stride);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(RowOf(h, r)));
        for (qint64 x = 0; x < h.width; ++x)
            if (in[x / 8] & (0x80 >> (x % 8))) out[x] = 0;
    }
}

bool AllAlphaZero(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0) return false;
    }
    return true;
}

void MakeOpaque(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xFF000000u;
    }
}

} // namespace

QSize DibSize(QByteArrayView data, DibKind kind, DecodeError* error) {
    Header h;
    if (!ParseHeader(data, kind, &h, error)) return {};
    if (h.width > INT_MAX || h.height > INT_MAX) {
        *error = TooLargeError(h.width, h.height);
        return {};
    }
    return QSize(static_cast<int>(h.width), static_cast<int>(h.height));
}

DecodedImage DecodeDib(QByteArrayView data, DibKind kind) {
    Header h;
    DecodeError error;
    if (!ParseHeader(data, kind, &h, &error)) return Failure(error);
    if (!WithinPixelLimit(h.width, h.height)) return Failure(TooLargeError(h.width, h.height));
    const QSize sourceSize(static_cast<int>(h.width), static_cast<int>(h.height));
    if (h.pixelOffset >= data.size()) return Failure(Truncated(), sourceSize);

    // The pixel data is checked before the picture is allocated, so that a
    // short file cannot claim the memory of the size it declares.
    const std::vector<QRgb> palette = ReadPalette(data, h);
    const bool rle = h.compression == kRle4 || h.compression == kRle8;
    if (rle ? !DecodeRle(data, h, palette, nullptr, &error) : !RowsPresent(data, h))
        return Failure(rle ? error : Truncated(), sourceSize);
    QImage image = AllocateImage(h.width, h.height, QImage::Format_ARGB32, &error);
    if (image.isNull()) return Failure(error, sourceSize);
    if (rle)
        DecodeRle(data, h, palette, &image, &error);
    else
        DecodeUncompressed(data, h, palette, image);

    // Many writers leave the alpha bytes 0: such a picture is opaque (an
    // icon then takes its transparency from the AND mask).
    const bool alphaUsed = !rle && h.masks[3] != 0 && !AllAlphaZero(image);
    if (h.masks[3] != 0 && !alphaUsed) MakeOpaque(image);
    if (kind == DibKind::Icon && !rle && !alphaUsed) ApplyAndMask(data, h, image);

    FinishStraightAlpha(image);
    DecodedImage result;
    result.image = std::move(image);
    result.sourceSize = sourceSize;
    return result;
}

} // namespace pixolt::decode
