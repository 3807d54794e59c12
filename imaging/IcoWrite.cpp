#include "imaging/IcoWrite.h"

#include "imaging/Decode.h"
#include "imaging/EncodeSupport.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace pixolt {

namespace {

// The mask leaves this many columns on the right and rows at the bottom
// transparent.
constexpr int kMaskBand = 4;
constexpr int kLargeIcon = 256;
constexpr int kPngLevel = 6;

// BITMAPINFOHEADER with the doubled height of an icon entry, the colour rows
// (BGRA) and the AND mask rows (1 = transparent), both bottom-up.
QByteArray DibEntry(const QImage& picture) {
    const int w = picture.width(), h = picture.height();
    const int maskStride = (w + 31) / 32 * 4;
    QByteArray out;
    out.reserve(40 + w * h * 4 + maskStride * h);
    encode::AppendLittleEndian32(out, 40);
    encode::AppendLittleEndian32(out, quint32(w));
    encode::AppendLittleEndian32(out, quint32(2 * h));
    encode::AppendLittleEndian16(out, 1);  // planes
    encode::AppendLittleEndian16(out, 32); // bits
    encode::AppendLittleEndian32(out, 0);  // BI_RGB
    encode::AppendLittleEndian32(out, quint32(w * h * 4 + maskStride * h));
    for (int i = 0; i < 4; ++i)
        encode::AppendLittleEndian32(out, 0); // resolution, colours
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
            out.append(char(qAlpha(line[x])));
        }
    }
    std::vector<char> maskRow(static_cast<size_t>(maskStride));
    for (int y = h - 1; y >= 0; --y) {
        std::fill(maskRow.begin(), maskRow.end(), 0);
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) == 0) maskRow[x / 8] = char(maskRow[x / 8] | (0x80 >> (x % 8)));
        out.append(maskRow.data(), maskStride);
    }
    return out;
}

} // namespace

QImage IconPicture(const QImage& colour, QSize size) {
    QImage picture(size, QImage::Format_ARGB32);
    if (picture.isNull()) return picture;
    picture.fill(0);
    const QImage source = colour.convertToFormat(QImage::Format_ARGB32);
    const int w = std::min(size.width(), source.width());
    const int h = std::min(size.height(), source.height());
    const int shownWidth = size.width() - kMaskBand, shownHeight = size.height() - kMaskBand;
    for (int y = 0; y < std::min(h, shownHeight); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::copy(in, in + std::max(0, std::min(w, shownWidth)), out);
    }
    return picture;
}

QByteArray EncodeIcon(const QImage& colour, QSize size, QString* error) {
    const auto fail = [&](const QString& reason) {
        if (error) *error = QStringLiteral("icon encoding failed: %1").arg(reason);
        return QByteArray();
    };
    if (size.isEmpty())
        return fail(QStringLiteral("no icon size (%1 x %2)").arg(size.width()).arg(size.height()));
    if (qint64(size.width()) * size.height() > kMaxImagePixels)
        return fail(
            QStringLiteral("%1 x %2 pixels is too large").arg(size.width()).arg(size.height()));
    if (colour.isNull()) return fail(QStringLiteral("no picture"));
    const QImage picture = IconPicture(colour, size);
    if (picture.isNull()) return fail(QStringLiteral("not enough memory"));

    const bool large = size.width() >= kLargeIcon || size.height() >= kLargeIcon;
    QByteArray entry;
    if (large) {
        QBuffer buffer(&entry);
        buffer.open(QIODevice::WriteOnly);
        QString reason;
        if (!encode::EncodePng(picture, kPngLevel, buffer, &reason)) return fail(reason);
    } else {
        entry = DibEntry(picture);
    }

    QByteArray file;
    encode::AppendLittleEndian16(file, 0); // reserved
    encode::AppendLittleEndian16(file, 1); // icon
    encode::AppendLittleEndian16(file, 1); // one entry
    file.append(char(size.width() >= kLargeIcon ? 0 : size.width()));
    file.append(char(size.height() >= kLargeIcon ? 0 : size.height()));
    file.append(char(0));                   // no palette
    file.append(char(0));                   // reserved
    encode::AppendLittleEndian16(file, 1);  // planes
    encode::AppendLittleEndian16(file, 32); // bits a pixel
    encode::AppendLittleEndian32(file, quint32(entry.size()));
    encode::AppendLittleEndian32(file, 6 + 16); // the entry follows the directory
    file.append(entry);
    return file;
}

} // namespace pixolt
