#include "imaging/EncodeSupport.h"

#include <algorithm>

namespace pixolt::encode {

void AppendLittleEndian16(QByteArray& out, quint16 value) {
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void AppendLittleEndian32(QByteArray& out, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

QImage CompositeOnWhite(const QImage& frame) {
    if (!frame.hasAlphaChannel()) return frame.convertToFormat(QImage::Format_RGB32);
    const bool direct = frame.format() == QImage::Format_ARGB32 ||
                        frame.format() == QImage::Format_ARGB32_Premultiplied;
    if (direct && !HasTransparency(frame))
        return QImage(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(),
                      QImage::Format_RGB32);
    QImage image = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Over white, a premultiplied channel c with coverage a becomes c + (255 - a).
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int rest = 255 - qAlpha(p);
            // A channel above its alpha (not valid premultiplied data) must
            // not wrap around.
            line[x] = qRgb(std::min(255, qRed(p) + rest), std::min(255, qGreen(p) + rest),
                           std::min(255, qBlue(p) + rest));
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

bool HasTransparency(const QImage& frame) {
    if (!frame.hasAlphaChannel()) return false;
    // Premultiplying keeps alpha as it is: no conversion needed for either.
    const bool direct = frame.format() == QImage::Format_ARGB32 ||
                        frame.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage image = direct ? frame : frame.convertToFormat(QImage::Format_ARGB32);
    // Each row's alpha bytes ANDed together in a plain loop, which the
    // compiler vectorises: an opaque photo is scanned whole every time.
    constexpr int kAlphaByte = (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) ? 3 : 0;
    const size_t n = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        uchar all = 255;
        for (size_t i = kAlphaByte; i < n; i += 4)
            all &= line[i];
        if (all != 255) return true;
    }
    return false;
}

} // namespace pixolt::encode
