// Animated WebP output. Lossy at the job's quality: each frame written as a
// still picture of the rectangle that changed, laid over the one before
// (libwebp's animation encoder instead blends each frame over the last,
// blocks close to it left see-through: that costs an alpha plane and its
// loop filter, and on moving pictures made the files larger and worse).
// An animation of few colours (a GIF source) may come out smaller without
// loss, through libwebp's animation encoder: its first frame, written still
// both ways, says whether the lossless road is worth its cost (the lossless
// encode of photo-like frames is several times slower and larger).

#include "imaging/Animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <QRect>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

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

// The part of `current` that differs from `previous` (RGBA8888 both), its
// left and top edges on even pixels as the container stores offsets; empty
// when they are the same.
QRect ChangedRect(const QImage& previous, const QImage& current) {
    const int w = current.width();
    const int h = current.height();
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const quint32*>(previous.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(current.constScanLine(y));
        int x = 0;
        while (x < w && a[x] == b[x])
            ++x;
        if (x == w) continue;
        int last = w - 1;
        while (a[last] == b[last])
            --last;
        left = std::min(left, x);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) return {};
    left &= ~1;
    top &= ~1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// `image` written still with `config`; empty, with the reason, on failure.
QByteArray EncodeStill(const QImage& image, const WebPConfig& config, QString* error) {
    Picture picture = Import(image);
    if (!picture) return *error = QStringLiteral("not enough memory"), QByteArray();
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture->writer = WebPMemoryWrite;
    picture->custom_ptr = &writer;
    const bool ok = WebPEncode(&config, picture.get());
    QByteArray bytes(reinterpret_cast<const char*>(writer.mem), qsizetype(writer.size));
    WebPMemoryWriterClear(&writer);
    if (!ok)
        *error = QStringLiteral("WebP encoder: error %1").arg(int(picture->error_code)), bytes = {};
    return bytes;
}

// Below this share of 8 x 8 blocks left as they were, a rectangle is not
// tried see-through: moving pictures change nearly every block, and the
// second encode would be spent for nothing.
constexpr double kSeeThroughShare = 0.25;

// The part `rect` of `current` with its 8 x 8 blocks that are the same as in
// `previous` made transparent and flat (whole blocks: a ragged alpha plane
// and the picture under it would cost more than they save), to be blended
// over it; false when not worth trying or not possible (a changed pixel not
// opaque would be blended, not replaced).
bool SeeThrough(const QImage& previous, const QImage& current, QRect rect, QImage* out) {
    int same = 0;
    int blocks = 0;
    QImage part = current.copy(rect);
    if (part.isNull()) return false;
    auto pixel = [&](int x, int y) { return reinterpret_cast<quint32*>(part.scanLine(y)) + x; };
    for (int by = 0; by < rect.height(); by += 8) {
        const int ey = std::min(by + 8, rect.height());
        for (int bx = 0; bx < rect.width(); bx += 8) {
            const int ex = std::min(bx + 8, rect.width());
            bool blockSame = true;
            quint64 sum[3] = {0, 0, 0};
            for (int y = by; y < ey; ++y) {
                const auto* a =
                    reinterpret_cast<const quint32*>(previous.constScanLine(rect.y() + y)) +
                    rect.x();
                const auto* b = pixel(0, y);
                for (int x = bx; x < ex; ++x) {
                    const auto* c = reinterpret_cast<const uchar*>(b + x);
                    if (a[x] != b[x]) {
                        if (c[3] != 255) return false;
                        blockSame = false;
                    }
                    sum[0] += c[0], sum[1] += c[1], sum[2] += c[2];
                }
            }
            ++blocks;
            if (!blockSame) continue;
            ++same;
            // RGBA8888: the bytes R, G, B, A in that order.
            const quint64 n = quint64(ey - by) * quint64(ex - bx);
            const uchar flat[4] = {uchar(sum[0] / n), uchar(sum[1] / n), uchar(sum[2] / n), 0};
            quint32 value;
            std::memcpy(&value, flat, 4);
            for (int y = by; y < ey; ++y)
                std::fill(pixel(bx, y), pixel(ex, y), value);
        }
    }
    if (same < kSeeThroughShare * blocks) return false;
    *out = std::move(part);
    return true;
}

struct MuxDeleter {
    void operator()(WebPMux* p) const { WebPMuxDelete(p); }
};

// The lossy animation: the first frame whole, each later one as the
// rectangle that changed, replacing what is under it (no blending, so the
// transparency of the frame is kept as it is); a frame the same as the one
// before lengthens that one.
QByteArray EncodeLossy(const Animation& animation, int quality, QString* error) {
    WebPConfig config;
    if (!MakeConfig(false, quality, &config))
        return *error = QStringLiteral("WebP encoder version mismatch"), QByteArray();
    struct Frame {
        QByteArray bytes;
        QRect rect;
        int duration = 0;
        bool blend = false;
    };
    std::vector<Frame> frames;
    QImage previous;
    for (const AnimationFrame& f : animation.frames) {
        if (f.image.size() != animation.Size())
            return *error = QStringLiteral("the frames differ in size"), QByteArray();
        QImage rgba = f.image.convertToFormat(QImage::Format_RGBA8888);
        if (rgba.isNull()) return *error = QStringLiteral("not enough memory"), QByteArray();
        const QRect rect = previous.isNull() ? rgba.rect() : ChangedRect(previous, rgba);
        if (rect.isEmpty()) {
            frames.back().duration += f.delayMs;
            continue;
        }
        const QImage part = rect == rgba.rect() ? rgba : rgba.copy(rect);
        QByteArray bytes = EncodeStill(part, config, error);
        if (bytes.isEmpty()) return {};
        bool blend = false;
        // Changes far apart make a large rectangle of mostly the same
        // pixels: those left see-through over the frame before may cost
        // less (without the loop filter, which would smear the edges).
        QImage seeThrough;
        if (!previous.isNull() && SeeThrough(previous, rgba, rect, &seeThrough)) {
            WebPConfig blended = config;
            blended.filter_strength = 0;
            blended.autofilter = 0;
            QByteArray other = EncodeStill(seeThrough, blended, error);
            if (other.isEmpty()) return {};
            if (other.size() < bytes.size()) bytes = std::move(other), blend = true;
        }
        frames.push_back({std::move(bytes), rect, f.delayMs, blend});
        previous = std::move(rgba);
    }
    std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxNew());
    if (!mux) return *error = QStringLiteral("not enough memory"), QByteArray();
    for (const Frame& frame : frames) {
        WebPMuxFrameInfo info;
        std::memset(&info, 0, sizeof info);
        info.bitstream.bytes = reinterpret_cast<const uint8_t*>(frame.bytes.constData());
        info.bitstream.size = size_t(frame.bytes.size());
        info.x_offset = frame.rect.x();
        info.y_offset = frame.rect.y();
        info.duration = frame.duration;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = WEBP_MUX_DISPOSE_NONE;
        info.blend_method = frame.blend ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
        if (WebPMuxPushFrame(mux.get(), &info, 1) != WEBP_MUX_OK)
            return *error = QStringLiteral("WebP animation: a frame was refused"), QByteArray();
    }
    WebPMuxAnimParams params;
    params.bgcolor = 0; // transparent, as a GIF's canvas starts
    params.loop_count = animation.loopCount;
    const QSize size = animation.Size();
    WebPData data;
    WebPDataInit(&data);
    if (WebPMuxSetAnimationParams(mux.get(), &params) != WEBP_MUX_OK ||
        WebPMuxSetCanvasSize(mux.get(), size.width(), size.height()) != WEBP_MUX_OK ||
        WebPMuxAssemble(mux.get(), &data) != WEBP_MUX_OK)
        return *error = QStringLiteral("WebP animation: the file could not be put together"),
               QByteArray();
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return bytes;
}

QByteArray Encode(const Animation& animation, bool lossless, int quality, QString* error) {
    // One frame: libwebp's encoder writes it as a still picture.
    if (!lossless && animation.frames.size() > 1) return EncodeLossy(animation, quality, error);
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
                               WebpAnimMode* used, QThreadPool* helpers) {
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
    // Too close to call from one frame: both, the smaller kept. The lossless
    // one on a thread of the run's pool when one is idle, so the row waits
    // for the slower only; here after the lossy one when every thread is
    // busy (a thread of its own would then only crowd the cores). Either way
    // the same bytes.
    QString losslessError;
    QByteArray lossless;
    QSemaphore done;
    const bool aside = helpers && helpers->tryStart([&] {
        lossless = Encode(animation, true, quality, &losslessError);
        done.release();
    });
    QByteArray lossy = Encode(animation, false, quality, error);
    if (aside)
        done.acquire();
    else
        lossless = Encode(animation, true, quality, &losslessError);
    if (lossless.isEmpty() || (!lossy.isEmpty() && lossless.size() >= lossy.size())) return lossy;
    if (used) *used = WebpAnimMode::Lossless;
    return lossless;
}

} // namespace pixolt
