/*
 * Finds encoders in the format table and runs them into memory. EncodeImage wraps its settings in
 * a request and passes it to EncodeFrame, which calls the format's encoder on a buffer. An empty
 * array means failure throughout.
 */
#include "imaging/Encode.h"

#include <QBuffer>

#include <vector>

namespace pixolt {

std::span<const ImageEncoder* const> ImageEncoders() {
    // Built once, on the first call, which C++ makes safe between threads. Formats with an empty
    // MIME type are left out, though EncodeFrame can still use their encoders.
    static const std::vector<const ImageEncoder*> encoders = [] {
        std::vector<const ImageEncoder*> list;
        for (const ImageFormat& f : ImageFormats())
            if (f.encode && *f.mimeType) list.push_back(&f);
        return list;
    }();
    return encoders;
}

const ImageEncoder* FindEncoder(const QString& mimeType) {
    for (const ImageEncoder* e : ImageEncoders())
        if (mimeType == QLatin1String(e->mimeType)) return e;
    return nullptr;
}

QByteArray EncodeFrame(const QImage& frame, const ImageFormat& format, const EncodeRequest& request,
                       QString* error) {
    QString reason;
    QByteArray bytes;
    if (frame.isNull()) {
        reason = QStringLiteral("no picture to encode");
    } else if (!format.encode) {
        reason = QStringLiteral("no encoder for %1").arg(QLatin1String(format.label));
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        const bool ok = format.encode(frame, request, buffer, &reason);
        buffer.close();
        // Bytes written before a failure are dropped, so callers don't get half a file.
        if (ok) return bytes;
    }
    if (error) *error = reason;
    return {};
}

QByteArray EncodeImage(const QImage& frame, const ImageEncoder& encoder,
                       const EncoderParameters* parameters, QString* error,
                       int pngCompressionLevel) {
    EncodeRequest request;
    request.parameters = parameters;
    request.pngCompressionLevel = pngCompressionLevel;
    QString reason;
    const QByteArray bytes = EncodeFrame(frame, encoder, request, &reason);
    // Puts the format's label before the encoder's own reason.
    if (bytes.isEmpty() && error)
        *error = QStringLiteral("%1 encoding failed: %2").arg(QLatin1String(encoder.label), reason);
    return bytes;
}

} // namespace pixolt
