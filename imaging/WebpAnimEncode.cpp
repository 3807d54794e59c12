// Animated WebP output through libwebp's animation encoder, which crops each
// frame to what changed and chooses its blend and dispose. Lossy at the
// job's quality; an animation of few colours (a GIF source) may come out
// smaller without loss: its first frame, written still both ways, says
// whether the lossless road is worth its cost (the lossless encode of
// photo-like frames is several times slower and larger).

#include "imaging/Animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <thread>

namespace pixolt {

namespace {

// The first frame's lossless size against its lossy size: below kSureRatio
// the lossless road is taken alone, at or above 1 the lossy one alone, in
// between both are written and the smaller kept (a still frame predicts
// the animation roughly: the frames after it are coded against it).
constexpr double kSureRatio = 0.75;

struct EncoderDeleter {
    void operator()(WebPAnimEncoder* p) const { WebPAnimEncoderDelete(p); }
};

struct PictureDeleter {
    void operator()(WebPPicture* p) const {
        WebPPictureFree(p);
        delete p;
    }
};
using Picture = std::unique_ptr<WebPPicture, PictureDeleter>;

QString EncoderError(WebPAnimEncoder* encoder) {
    const char* text = WebPAnimEncoderGetError(encoder);
    return QStringLiteral("WebP animation encoder: %1")
        .arg(text ? QString::fromUtf8(text) : QStringLiteral("failed"));
}

// The frame as libwebp's ARGB picture; null when memory runs out.
Picture Import(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    Picture picture(new WebPPicture);
    if (rgba.isNull() || !WebPPictureInit(picture.get())) return {};
    picture->width = rgba.width();
    picture->height = rgba.height();
    picture->use_argb = 1;
    if (!WebPPictureImportRGBA(picture.get(), rgba.constBits(), int(rgba.bytesPerLine())))
        return {};
    return picture;
}

bool MakeConfig(bool lossless, int quality, WebPConfig* config) {
    if (!WebPConfigInit(config)) return false;
    config->lossless = lossless ? 1 : 0;
    config->quality = lossless ? 75.0f : float(quality);
    // Lossy method 5 costs about a fifth more time than 4 and gives about
    // 3 % smaller animations; lossless stays at 4, its slowest part.
    config->method = lossless ? 4 : 5;
    config->thread_level = 0;
    return true;
}

// The size of `image` written still with `config`; 0 on failure.
size_t StillSize(const QImage& image, const WebPConfig& config) {
    Picture picture = Import(image);
    if (!picture) return 0;
    WebPAuxStats stats;
    picture->stats = &stats;
    // Only the size is wanted: the bytes go nowhere.
    picture->writer = [](const uint8_t*, size_t, const WebPPicture*) { return 1; };
    return WebPEncode(&config, picture.get()) ? size_t(stats.coded_size) : 0;
}

QByteArray Encode(const Animation& animation, bool lossless, int quality, QString* error) {
    const QSize size = animation.Size();
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !MakeConfig(lossless, quality, &config))
        return *error = QStringLiteral("WebP encoder version mismatch"), QByteArray();
    options.anim_params.loop_count = animation.loopCount;
    options.anim_params.bgcolor = 0; // transparent, as a GIF's canvas starts
    // No key frames: each one in the range between kmin and kmax is written
    // both as a key frame and as a changed rectangle, a quarter of the time
    // for no smaller file.
    options.kmin = 0;
    options.kmax = 0;
    std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(
        WebPAnimEncoderNew(size.width(), size.height(), &options));
    if (!encoder) return *error = QStringLiteral("not enough memory"), QByteArray();
    int timestamp = 0;
    for (const AnimationFrame& f : animation.frames) {
        if (f.image.size() != size)
            return *error = QStringLiteral("the frames differ in size"), QByteArray();
        Picture picture = Import(f.image);
        if (!picture) return *error = QStringLiteral("not enough memory"), QByteArray();
        if (!WebPAnimEncoderAdd(encoder.get(), picture.get(), timestamp, &config))
            return *error = EncoderError(encoder.get()), QByteArray();
        timestamp += f.delayMs;
    }
    // The last frame's end: its delay.
    WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data))
        return *error = EncoderError(encoder.get()), QByteArray();
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return bytes;
}

// The first frame's lossless size over its lossy size (2 when unknown, so
// the lossy road is taken).
double LosslessRatio(const Animation& animation, int quality) {
    WebPConfig lossy;
    WebPConfig lossless;
    if (!MakeConfig(false, quality, &lossy) || !MakeConfig(true, quality, &lossless)) return 2;
    const QImage& first = animation.frames.front().image;
    const size_t a = StillSize(first, lossy);
    const size_t b = a ? StillSize(first, lossless) : 0;
    return a && b ? double(b) / double(a) : 2;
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
    if (used) *used = WebpAnimMode::Lossy;
    const double ratio = animation.palette ? LosslessRatio(animation, quality) : 2;
    if (ratio >= 1) return Encode(animation, false, quality, error);
    if (ratio < kSureRatio) {
        QByteArray lossless = Encode(animation, true, quality, error);
        if (!lossless.isEmpty() && used) *used = WebpAnimMode::Lossless;
        if (!lossless.isEmpty()) return lossless;
        return Encode(animation, false, quality, error);
    }
    // Too close to call from one frame: both, side by side (the second on
    // a thread of its own, so the row waits for the slower only).
    QString losslessError;
    QByteArray lossless;
    std::thread other([&] { lossless = Encode(animation, true, quality, &losslessError); });
    QByteArray lossy = Encode(animation, false, quality, error);
    other.join();
    if (lossless.isEmpty() || (!lossy.isEmpty() && lossless.size() >= lossy.size())) return lossy;
    if (used) *used = WebpAnimMode::Lossless;
    return lossless;
}

} // namespace pixolt
