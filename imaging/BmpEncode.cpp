// BMP writing: 24 bits (BITMAPINFOHEADER) when every pixel is opaque, the
// form every reader knows; 32 bits with an alpha mask (BITMAPV4HEADER,
// BI_BITFIELDS, straight alpha) when the picture has transparency, the form
// Windows and the common viewers read alpha from. Rows bottom-up.

#include "imaging/EncodeSupport.h"

#include <QIODevice>

#include <vector>

namespace pixolt::encode {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kV4HeaderSize = 108;
constexpr quint32 kBiRgb = 0;
constexpr quint32 kBiBitFields = 3;
constexpr quint32 kLcsSrgb = 0x73524742; // 'sRGB'
constexpr qint32 kPixelsPerMetre = 3780; // 96 dots an inch

} // namespace

bool EncodeBmp(const QImage& frame, QIODevice& out, QString* error) {
    const bool alpha = HasTransparency(frame);
    const QImage image =
        frame.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        *error = QStringLiteral("not enough memory");
        return false;
    }
    const qint64 width = image.width(), height = image.height();
    const int bits = alpha ? 32 : 24;
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const int headerSize = alpha ? kV4HeaderSize : kInfoHeaderSize;
    const qint64 pixelOffset = kFileHeaderSize + headerSize;
    const qint64 fileSize = pixelOffset + stride * height;
    if (fileSize > 0xFFFFFFFFLL) {
        *error = QStringLiteral("%1 x %2 pixels do not fit in a BMP file").arg(width).arg(height);
        return false;
    }

    QByteArray head("BM");
    head.reserve(pixelOffset);
    AppendLittleEndian32(head, quint32(fileSize));
    AppendLittleEndian32(head, 0); // reserved
    AppendLittleEndian32(head, quint32(pixelOffset));
    AppendLittleEndian32(head, quint32(headerSize));
    AppendLittleEndian32(head, quint32(width));
    AppendLittleEndian32(head, quint32(height)); // positive: bottom-up
    AppendLittleEndian16(head, 1);               // planes
    AppendLittleEndian16(head, quint16(bits));
    AppendLittleEndian32(head, alpha ? kBiBitFields : kBiRgb);
    AppendLittleEndian32(head, quint32(stride * height));
    AppendLittleEndian32(head, quint32(kPixelsPerMetre));
    AppendLittleEndian32(head, quint32(kPixelsPerMetre));
    AppendLittleEndian32(head, 0); // colours used
    AppendLittleEndian32(head, 0); // colours important
    if (alpha) {
        AppendLittleEndian32(head, 0x00FF0000); // red mask
        AppendLittleEndian32(head, 0x0000FF00); // green
        AppendLittleEndian32(head, 0x000000FF); // blue
        AppendLittleEndian32(head, 0xFF000000); // alpha
        AppendLittleEndian32(head, kLcsSrgb);
        for (int i = 0; i < 12; ++i)
            AppendLittleEndian32(head, 0); // end points and gamma: unused for sRGB
    }
    if (out.write(head) != head.size()) {
        *error = QStringLiteral("write error");
        return false;
    }

    std::vector<uchar> row(static_cast<size_t>(stride), 0);
    for (qint64 y = height - 1; y >= 0; --y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(int(y)));
        uchar* p = row.data();
        for (qint64 x = 0; x < width; ++x) {
            const QRgb c = in[x];
            *p++ = uchar(qBlue(c));
            *p++ = uchar(qGreen(c));
            *p++ = uchar(qRed(c));
            if (alpha) *p++ = uchar(qAlpha(c));
        }
        if (out.write(reinterpret_cast<const char*>(row.data()), stride) != stride) {
            *error = QStringLiteral("write error");
            return false;
        }
    }
    return true;
}

} // namespace pixolt::encode
