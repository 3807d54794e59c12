#pragma once

// Small pictures that carry an EXIF orientation, built in the test: an EXIF
// block with the one tag, a JPEG with it in APP1, a PNG with it in eXIf.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

namespace pixolt::test {

// "Exif\0\0", a TIFF header and a first directory holding only Orientation.
inline QByteArray ExifBlock(int orientation, bool bigEndian = false) {
    QByteArray b("Exif\0\0", 6);
    auto u16 = [&](quint16 v) {
        char c[2];
        if (bigEndian)
            qToBigEndian(v, c);
        else
            qToLittleEndian(v, c);
        b.append(c, 2);
    };
    auto u32 = [&](quint32 v) {
        char c[4];
        if (bigEndian)
            qToBigEndian(v, c);
        else
            qToLittleEndian(v, c);
        b.append(c, 4);
    };
    b.append(bigEndian ? "MM" : "II");
    u16(42);
    u32(8);      // the first directory follows the header
    u16(1);      // one entry
    u16(0x0112); // Orientation
    u16(3);      // SHORT
    u32(1);
    u16(quint16(orientation));
    u16(0);
    u32(0); // no further directory
    return b;
}

// `picture` as a JPEG at the highest quality with `exif` as its first marker.
inline QByteArray JpegWithExif(const QImage& picture, const QByteArray& exif) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 100);
    if (exif.isEmpty()) return jpeg;
    char length[2];
    qToBigEndian(quint16(exif.size() + 2), length);
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + QByteArray(length, 2) + exif + jpeg.mid(2);
}

// The CRC-32 that closes a PNG chunk.
inline quint32 ChunkCrc(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// `picture` as a PNG.
inline QByteArray PngBytes(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// PNG bytes with one more chunk (its type and data) after the header chunk.
inline QByteArray ChunkAfterHeader(const QByteArray& png, const QByteArray& body) {
    char length[4], crc[4];
    qToBigEndian(quint32(body.size() - 4), length);
    qToBigEndian(ChunkCrc(body), crc);
    constexpr int kAfterHeader = 8 + 4 + 4 + 13 + 4;
    return png.left(kAfterHeader) + QByteArray(length, 4) + body + QByteArray(crc, 4) +
           png.mid(kAfterHeader);
}

// `picture` as a PNG with one more chunk (its type and data) after its
// header chunk.
inline QByteArray PngWithChunk(const QImage& picture, const QByteArray& body) {
    return ChunkAfterHeader(PngBytes(picture), body);
}

// `picture` as a PNG with an eXIf chunk (the block without "Exif\0\0") after
// its header chunk.
inline QByteArray PngWithExif(const QImage& picture, const QByteArray& exif) {
    return PngWithChunk(picture, QByteArray("eXIf") + exif.mid(6));
}

// The stored picture that shows `upright` once turned by `orientation`:
// pixel (x, y) of the stored picture is the upright pixel the tag sends it to.
inline QImage StoredFor(const QImage& upright, int orientation) {
    const bool sideways = orientation >= 5;
    const int w = sideways ? upright.height() : upright.width();
    const int h = sideways ? upright.width() : upright.height();
    QImage stored(w, h, upright.format());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int ux = x, uy = y;
            switch (orientation) {
            case 2:
                ux = w - 1 - x;
                break;
            case 3:
                ux = w - 1 - x;
                uy = h - 1 - y;
                break;
            case 4:
                uy = h - 1 - y;
                break;
            case 5:
                ux = y;
                uy = x;
                break;
            case 6:
                ux = h - 1 - y;
                uy = x;
                break; // first row on the right
            case 7:
                ux = h - 1 - y;
                uy = w - 1 - x;
                break;
            case 8:
                ux = y;
                uy = w - 1 - x;
                break; // first row on the left
            default:
                break;
            }
            stored.setPixel(x, y, upright.pixel(ux, uy));
        }
    }
    return stored;
}

// Four flat quarters of different colours: any turn or flip of it differs.
inline QImage Quarters(int w = 64, int h = 32) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           y < h / 2 ? (x < w / 2 ? qRgb(220, 30, 30) : qRgb(30, 200, 30))
                                     : (x < w / 2 ? qRgb(30, 30, 220) : qRgb(240, 240, 240)));
    return image;
}

} // namespace pixolt::test
