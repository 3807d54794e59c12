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

DecodeError TooLargeError(qint64 width, qint64 height) {
    return {Kind::TooLarge,
            QStringLiteral("image too large: %1 x %2 pixels exceed the limit of %3 million")
                .arg(width)
                .arg(height)
                .arg(kMaxImagePixels / 1'000'000),
            width, height};
}

QImage AllocateImage(qint64 width, qint64 height, QImage::Format format, DecodeError* error) {
    if (width <= 0 || height <= 0) {
        *error = {Kind::Damaged,
                  QStringLiteral("image has no pixels (%1 x %2)").arg(width).arg(height)};
        return {};
    }
    if (!WithinPixelLimit(width, height)) {
        *error = TooLargeError(width, height);
        return {};
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), format);
    if (image.isNull())
        *error = {Kind::NoMemory,
                  QStringLiteral("not enough memory for %1 x %2 pixels").arg(width).arg(height)};
    return image;
}

void FinishStraightAlpha(QImage& image) {
    Q_ASSERT(image.format() == QImage::Format_ARGB32);
    // Each row's alphas together, so that the loop vectorises: a photo is
    // opaque, and the whole picture is looked at.
    bool opaque = true;
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height && opaque; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb all = 0xFF000000u;
        for (int x = 0; x < width; ++x)
            all &= line[x];
        opaque = (all >> 24) == 255;
    }
    if (opaque)
        image.reinterpretAsFormat(QImage::Format_RGB32);
    else
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
}

DecodeError OutOfOrder(int y) {
    return {Kind::Damaged, QStringLiteral("row %1 asked out of order").arg(y)};
}

DecodeError ReadAlready() {
    return {Kind::Damaged, QStringLiteral("rows were read already")};
}

DecodedImage Failure(const DecodeError& reason, QSize sourceSize) {
    DecodedImage d;
    d.error = reason;
    d.sourceSize = sourceSize;
    return d;
}

ImageHeader HeaderFailure(const DecodeError& reason) {
    ImageHeader h;
    h.error = reason;
    return h;
}

QSize PngSize(const QByteArray& head, DecodeError* error) {
    // Signature, then the IHDR chunk: length, type, width, height. A file
    // that ends sooner is cut off; one whose first chunk is another breaks
    // the format (the message has been the same for both).
    if (head.size() < 24 || head.mid(12, 4) != "IHDR") {
        *error = {head.size() < 24 ? Kind::Truncated : Kind::Damaged,
                  QStringLiteral("truncated PNG data")};
        return {};
    }
    const auto width = qFromBigEndian<quint32>(head.constData() + 16);
    const auto height = qFromBigEndian<quint32>(head.constData() + 20);
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) {
        *error = {Kind::Damaged, QStringLiteral("unreadable PNG data (invalid image size)")};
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
