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

void Put16(std::vector<uchar>& out, quint16 v) {
    out.push_back(uchar(v));
    out.push_back(uchar(v >> 8));
}
void Put32(std::vector<uchar>& out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uchar(v >> (8 * i)));
}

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

    std::vector<uchar> head;
    head.reserve(pixelOffset);
    head.push_back('B');
    head.push_back('M');
    Put32(head, quint32(fileSize));
    Put32(head, 0); // reserved
    Put32(head, quint32(pixelOffset));
    Put32(head, quint32(headerSize));
    Put32(head, quint32(width));
    Put32(head, quint32(height)); // positive: bottom-up
    Put16(head, 1);               // planes
    Put16(head, quint16(bits));
    Put32(head, alpha ? kBiBitFields : kBiRgb);
    Put32(head, quint32(stride * height));
    Put32(head, quint32(kPixelsPerMetre));
    Put32(head, quint32(kPixelsPerMetre));
    Put32(head, 0); // colours used
    Put32(head, 0); // colours important
    if (alpha) {
        Put32(head, 0x00FF0000); // red mask
        Put32(head, 0x0000FF00); // green
        Put32(head, 0x000000FF); // blue
        Put32(head, 0xFF000000); // alpha
        Put32(head, kLcsSrgb);
        for (int i = 0; i < 12; ++i)
            Put32(head, 0); // end points and gamma: unused for sRGB
    }
    if (out.write(reinterpret_cast<const char*>(head.data()), qint64(head.size())) !=
        qint64(head.size())) {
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
