// WebP encoding with libwebp: lossy at the JPEG quality, with an alpha plane
// when the frame has transparency. The bytes go straight to the output.

#include "imaging/EncodeSupport.h"

#include <QIODevice>

#include <webp/encode.h>

namespace pixolt::encode {

namespace {

// libwebp calls this for each piece of the finished file. Returning 0, also after a short write,
// stops the encoder, and WebPEncode then fails with VP8_ENC_ERROR_BAD_WRITE; pieces already
// written stay in the device.
int WriteData(const uint8_t* data, size_t size, const WebPPicture* picture) {
    auto* device = static_cast<QIODevice*>(picture->custom_ptr);
    const auto n = static_cast<qint64>(size);
    return device->write(reinterpret_cast<const char*>(data), n) == n ? 1 : 0;
}

QString EncodingErrorText(WebPEncodingError code) {
    switch (code) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
        return QStringLiteral("not enough memory");
    case VP8_ENC_ERROR_BAD_DIMENSION:
        return QStringLiteral("WebP pictures are at most %1 x %1 pixels").arg(WEBP_MAX_DIMENSION);
    case VP8_ENC_ERROR_BAD_WRITE:
        return QStringLiteral("write error");
    case VP8_ENC_ERROR_FILE_TOO_BIG:
        return QStringLiteral("the WebP file would pass 4 GB");
    default:
        break;
    }
    return QStringLiteral("WebP encoder error %1").arg(int(code));
}

} // namespace

bool EncodeWebp(const QImage& frame, int quality, QIODevice& out, QString* error) {
    WebPConfig config;
    WebPPicture picture;
    // Both calls return 0 when the library's ABI does not match the headers built against; they
    // also set the defaults for fields left alone below.
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        *error = QStringLiteral("WebP encoder version mismatch");
        return false;
    }
    config.quality = static_cast<float>(quality);
    config.thread_level = 1;
    // Checked before the conversion, so an oversized frame costs no pixel copy: a side of 16383
    // passes, 16384 fails.
    if (frame.width() > WEBP_MAX_DIMENSION || frame.height() > WEBP_MAX_DIMENSION) {
        *error = EncodingErrorText(VP8_ENC_ERROR_BAD_DIMENSION);
        return false;
    }

    // Byte-ordered pixels import the same on every machine.
    const bool alpha = HasTransparency(frame);
    const QImage image =
        frame.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull()) {
        *error = QStringLiteral("not enough memory");
        return false;
    }
    // Size and use_argb must be set before the import, which allocates by them. With use_argb the
    // import keeps full RGB, and WebPEncode makes the lossy YUV planes itself.
    picture.width = image.width();
    picture.height = image.height();
    picture.use_argb = 1;
    const int stride = static_cast<int>(image.bytesPerLine());
    // The import copies the pixels into memory the picture owns, so each path from here on frees
    // it.
    const int imported = alpha ? WebPPictureImportRGBA(&picture, image.constBits(), stride)
                               : WebPPictureImportRGBX(&picture, image.constBits(), stride);
    if (!imported) {
        WebPPictureFree(&picture);
        *error = QStringLiteral("not enough memory");
        return false;
    }
    // custom_ptr only lends the device to WriteData; freeing the picture leaves it open.
    picture.writer = WriteData;
    picture.custom_ptr = &out;
    const bool ok = WebPEncode(&config, &picture) != 0;
    if (!ok) *error = EncodingErrorText(picture.error_code);
    WebPPictureFree(&picture);
    return ok;
}

} // namespace pixolt::encode
