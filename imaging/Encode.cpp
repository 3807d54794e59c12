#include "imaging/Encode.h"

#include "imaging/EncodeSupport.h"
#include "imaging/SaveFile.h"

#include <QBuffer>

#include <algorithm>
#include <cstring>

namespace pixolt {

namespace {

constexpr ImageEncoder kEncoders[] = {
    {"image/bmp", "BMP"},   {"image/jpeg", "JPEG"}, {"image/gif", "GIF"},
    {"image/tiff", "TIFF"}, {"image/png", "PNG"},
};

constexpr int kDefaultJpegQuality = 75;

bool Is(const ImageEncoder& encoder, const char* mimeType) {
    return std::strcmp(encoder.mimeType, mimeType) == 0;
}

} // namespace

std::span<const ImageEncoder> ImageEncoders() {
    return kEncoders;
}

const ImageEncoder* FindEncoder(const QString& mimeType) {
    for (const ImageEncoder& e : kEncoders)
        if (mimeType == QLatin1String(e.mimeType)) return &e;
    return nullptr;
}

QByteArray EncodeImage(const QImage& frame, const ImageEncoder& encoder,
                       const EncoderParameters* parameters, QString* error,
                       const EncoderOptions& options) {
    QString reason;
    QByteArray bytes;
    if (frame.isNull()) {
        reason = QStringLiteral("no picture to encode");
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        const auto value = [&](const QUuid& guid) -> const quint32* {
            return parameters ? parameters->Find(guid) : nullptr;
        };
        bool ok = false;
        if (Is(encoder, "image/jpeg")) {
            const quint32* q = value(kEncoderQuality);
            const int quality =
                q ? static_cast<int>(std::clamp<quint32>(*q, 1, 100)) : kDefaultJpegQuality;
            ok = encode::EncodeJpeg(frame, quality, buffer, &reason);
        } else if (Is(encoder, "image/png")) {
            ok = encode::EncodePng(frame, options.pngCompressionLevel, buffer, &reason);
        } else if (Is(encoder, "image/gif")) {
            ok = encode::EncodeGif(frame, buffer, &reason);
        } else if (Is(encoder, "image/bmp")) {
            ok = encode::EncodeBmp(frame, buffer, &reason);
        } else if (Is(encoder, "image/tiff")) {
            const quint32* c = value(kEncoderCompression);
            ok = encode::EncodeTiff(frame, c ? *c : EncoderValueCompressionLZW, buffer, &reason);
        } else {
            reason = QStringLiteral("no encoder for %1").arg(QLatin1String(encoder.mimeType));
        }
        buffer.close();
        if (ok) return bytes;
    }
    if (error)
        *error = QStringLiteral("%1 encoding failed: %2").arg(QLatin1String(encoder.name), reason);
    return {};
}

bool SaveImage(const QImage& frame, const QString& path, const ImageEncoder& encoder,
               const EncoderParameters* parameters, QString* error, const EncoderOptions& options) {
    const QByteArray bytes = EncodeImage(frame, encoder, parameters, error, options);
    if (bytes.isEmpty()) return false;
    return WriteFileAtomically(path, bytes, error);
}

} // namespace pixolt
