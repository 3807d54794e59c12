// Animated WebP output through libwebp's animation encoder, which crops each
// frame to what changed and chooses its blend and dispose. Lossy at the
// job's quality; an animation of few colours (a GIF source) is also written
// lossless, and the smaller file kept: flat GIF colours often compress
// better without loss than with it.

#include "imaging/Animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>

namespace pixolt {

namespace {

struct EncoderDeleter {
    void operator()(WebPAnimEncoder* p) const { WebPAnimEncoderDelete(p); }
};

QByteArray Encode(const Animation& animation, bool lossless, int quality, QString* error) {
    const QSize size = animation.Size();
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config))
        return *error = QStringLiteral("WebP encoder version mismatch"), QByteArray();
    options.anim_params.loop_count = animation.loopCount;
    options.anim_params.bgcolor = 0; // transparent, as a GIF's canvas starts
    // Key frames now and then keep seeking cheap without costing much.
    options.kmin = 9;
    options.kmax = 17;
    config.lossless = lossless ? 1 : 0;
    config.quality = lossless ? 75.0f : float(quality);
    config.method = 4;
    config.thread_level = 0;
    std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(
        WebPAnimEncoderNew(size.width(), size.height(), &options));
    if (!encoder) return *error = QStringLiteral("not enough memory"), QByteArray();
    int timestamp = 0;
    for (const AnimationFrame& f : animation.frames) {
        if (f.image.size() != size)
            return *error = QStringLiteral("the frames differ in size"), QByteArray();
        const QImage rgba = f.image.convertToFormat(QImage::Format_RGBA8888);
        WebPPicture picture;
        if (!WebPPictureInit(&picture))
            return *error = QStringLiteral("WebP encoder version mismatch"), QByteArray();
        picture.width = size.width();
        picture.height = size.height();
        picture.use_argb = 1;
        if (!WebPPictureImportRGBA(&picture, rgba.constBits(), int(rgba.bytesPerLine()))) {
            WebPPictureFree(&picture);
            return *error = QStringLiteral("not enough memory"), QByteArray();
        }
        const bool added = WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
        WebPPictureFree(&picture);
        if (!added) {
            const char* text = WebPAnimEncoderGetError(encoder.get());
            *error = QStringLiteral("WebP animation encoder: %1")
                         .arg(text ? QString::fromUtf8(text) : QStringLiteral("failed"));
            return {};
        }
        timestamp += f.delayMs;
    }
    // The last frame's end: its delay.
    WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data)) {
        const char* text = WebPAnimEncoderGetError(encoder.get());
        *error = QStringLiteral("WebP animation encoder: %1")
                     .arg(text ? QString::fromUtf8(text) : QStringLiteral("failed"));
        return {};
    }
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return bytes;
}

} // namespace

QByteArray EncodeWebpAnimation(const Animation& animation, int quality, QString* error,
                               WebpAnimMode* used) {
    const QSize size = animation.Size();
    if (animation.frames.empty() || size.isEmpty())
        return *error = QStringLiteral("there is no picture to write"), QByteArray();
    if (size.width() > WEBP_MAX_DIMENSION || size.height() > WEBP_MAX_DIMENSION)
        return *error = QStringLiteral("WebP pictures are at most %1 x %1 pixels")
                            .arg(WEBP_MAX_DIMENSION),
               QByteArray();
    QByteArray lossy = Encode(animation, false, quality, error);
    if (used) *used = WebpAnimMode::Lossy;
    if (!animation.palette || lossy.isEmpty()) return lossy;
    QString losslessError;
    QByteArray lossless = Encode(animation, true, quality, &losslessError);
    if (lossless.isEmpty() || lossless.size() >= lossy.size()) return lossy;
    if (used) *used = WebpAnimMode::Lossless;
    return lossless;
}

} // namespace pixolt
