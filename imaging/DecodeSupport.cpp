/*
 * Holds the steps the format decoders have in common, from refusing oversized pictures to giving
 * the finished one its final pixel format. The size is checked before pixel memory is allocated,
 * and the alpha step runs once the pixels are complete. Functions that take `error` write to it
 * without a null test, so it must point to a string.
 */
#include "imaging/DecodeSupport.h"

#include <QIODevice>
#include <QtEndian>

#include <climits>

namespace pixolt::decode {

bool WithinPixelLimit(qint64 width, qint64 height) {
    if (width <= 0 || height <= 0) return false;
    // Each side alone may already pass the limit; compare before multiplying.
    if (width > kMaxImagePixels || height > kMaxImagePixels) return false;
    // Both sides are at most 10^8 here, so the product is at most 10^16 and fits. Exactly the
    // limit passes, such as 20000 x 5000.
    return width * height <= kMaxImagePixels;
}

QString TooLargeMessage(qint64 width, qint64 height) {
    return QStringLiteral("image too large: %1 x %2 pixels exceed the limit of %3 million")
        .arg(width)
        .arg(height)
        .arg(kMaxImagePixels / 1'000'000);
}

QImage AllocateImage(qint64 width, qint64 height, QImage::Format format, QString* error) {
    if (width <= 0 || height <= 0) {
        *error = QStringLiteral("image has no pixels (%1 x %2)").arg(width).arg(height);
        return {};
    }
    if (!WithinPixelLimit(width, height)) {
        *error = TooLargeMessage(width, height);
        return {};
    }
    // The limit check above keeps both sides far below INT_MAX, so the casts lose nothing.
    QImage image(static_cast<int>(width), static_cast<int>(height), format);
    if (image.isNull())
        *error = QStringLiteral("not enough memory for %1 x %2 pixels").arg(width).arg(height);
    return image;
}

void FinishStraightAlpha(QImage& image) {
    Q_ASSERT(image.format() == QImage::Format_ARGB32);
    bool opaque = true;
    for (int y = 0; y < image.height() && opaque; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                opaque = false;
                break;
            }
        }
    }
    // An opaque picture only has its format relabelled, since its alpha bytes are already the 255
    // that RGB32 expects; premultiplying has to compute pixels.
    if (opaque)
        image.reinterpretAsFormat(QImage::Format_RGB32);
    else
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
}

DecodedImage Failure(const QString& reason, QSize sourceSize) {
    DecodedImage d;
    d.error = reason;
    d.sourceSize = sourceSize;
    return d;
}

ImageHeader HeaderFailure(const QString& reason) {
    ImageHeader h;
    h.error = reason;
    return h;
}

QSize PngSize(const QByteArray& head, QString* error) {
    // Signature, then the IHDR chunk: length, type, width, height.
    if (head.size() < 24 || head.mid(12, 4) != "IHDR") {
        *error = QStringLiteral("truncated PNG data");
        return {};
    }
    // The 8-byte signature, chunk length and type put the width at byte 16 and the height at byte
    // 20.
    const auto width = qFromBigEndian<quint32>(head.constData() + 16);
    const auto height = qFromBigEndian<quint32>(head.constData() + 20);
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) {
        *error = QStringLiteral("unreadable PNG data (invalid image size)");
        return {};
    }
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

// Loops because one read may return less than asked. The end of the data and an error both just
// stop it, so callers compare the result with `size`.
qint64 ReadFully(QIODevice& device, char* buffer, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const qint64 n = device.read(buffer + done, size - done);
        if (n <= 0) break;
        done += n;
    }
    return done;
}

} // namespace pixolt::decode
