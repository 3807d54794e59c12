// Animated WebP through libwebp's demuxer and animation decoder, which
// compose each frame on the canvas by its blend and dispose rules. A file
// cut short is read as far as its whole frames: the demuxer, reading what
// there is, tells where the last whole frame ends, and the file up to there
// (its RIFF size mended) is decoded as the animation.

#include "imaging/Animation.h"
#include "imaging/ColourProfile.h"
#include "imaging/DecodeSupport.h"

#include <QIODevice>
#include <QtEndian>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/mux_types.h>

#include <algorithm>
#include <cstring>

namespace pixolt::decode {

namespace {

WebPData View(const QByteArray& data) {
    return {reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())};
}

qint64 LimitPixels(QSize canvas, qint64 frames) {
    constexpr qint64 kLeastFramePixels = 4096;
    return frames * std::max<qint64>(qint64(canvas.width()) * canvas.height(), kLeastFramePixels);
}

// The information and, where the file is cut, the whole frames before the
// cut as a file of their own in `whole`.
AnimationInfo Inspect(const QByteArray& data, QByteArray* whole) {
    AnimationInfo info;
    info.loopCount = 0;
    const WebPData webp = View(data);
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    WebPDemuxer* demux = WebPDemuxPartial(&webp, &state);
    if (!demux || state == WEBP_DEMUX_PARSE_ERROR) {
        WebPDemuxDelete(demux);
        info.error = {state == WEBP_DEMUX_PARSING_HEADER ? Kind::Truncated : Kind::Damaged,
                      QStringLiteral("unreadable WebP animation")};
        return info;
    }
    info.canvas = QSize(int(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH)),
                        int(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT)));
    const bool animated = WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG;
    info.loopCount = animated ? int(WebPDemuxGetI(demux, WEBP_FF_LOOP_COUNT)) : 1;
    const bool done = state == WEBP_DEMUX_DONE;
    size_t end = 0;
    WebPIterator frame;
    if (WebPDemuxGetFrame(demux, 1, &frame)) {
        do {
            if (!frame.complete) break;
            ++info.frames;
            info.durationMs += NormalizedDelay(frame.duration);
            end = size_t(frame.fragment.bytes - webp.bytes) + frame.fragment.size;
        } while (WebPDemuxNextFrame(&frame));
        WebPDemuxReleaseIterator(&frame);
    }
    const int declared = int(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT));
    WebPDemuxDelete(demux);
    if (!animated) {
        info.frames = std::min(info.frames, 1);
        if (!done && info.frames == 0)
            info.error = {Kind::Truncated, QStringLiteral("truncated WebP data")};
        return info;
    }
    info.truncated = !done || declared > info.frames;
    if (info.frames == 0) {
        info.error = {done ? Kind::Damaged : Kind::Truncated,
                      QStringLiteral("WebP animation holds no whole frame")};
        return info;
    }
    if (LimitPixels(info.canvas, info.frames) > kMaxAnimationPixels) {
        info.error = {Kind::TooLarge,
                      QStringLiteral("%1 frames of %2 x %3 pixels are beyond the limit of %4 "
                                     "megapixels")
                          .arg(info.frames)
                          .arg(info.canvas.width())
                          .arg(info.canvas.height())
                          .arg(kMaxAnimationPixels / 1'000'000)};
        info.overLimit = true;
        return info;
    }
    if (info.truncated && whole) {
        // Chunks are padded to an even size; the RIFF size counts from byte 8.
        end = std::min(size_t(data.size()), end + (end & 1));
        *whole = data.left(qsizetype(end));
        qToLittleEndian<quint32>(quint32(end - 8), whole->data() + 4);
    }
    return info;
}

// The ICC profile of an extended file, empty where there is none.
QByteArray Profile(const QByteArray& data) {
    const WebPData webp = View(data);
    WebPDemuxer* demux = WebPDemux(&webp);
    if (!demux) return {};
    QByteArray profile;
    WebPChunkIterator chunk;
    if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) &&
        WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        profile = QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes),
                             qsizetype(chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return profile;
}

} // namespace

AnimationInfo ReadWebpAnimationInfo(QIODevice& device) {
    return Inspect(device.readAll(), nullptr);
}

AnimationInfo DecodeWebpAnimation(QIODevice& device, const FrameSink& take) {
    const QByteArray data = device.readAll();
    QByteArray whole;
    AnimationInfo info = Inspect(data, &whole);
    if (info.error.failed()) return info;
    const QByteArray& file = whole.isEmpty() ? data : whole;

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        info.error = {Kind::Unsupported, QStringLiteral("WebP decoder version mismatch")};
        return info;
    }
    // Straight alpha in QImage's byte order; premultiplied once the colour
    // profile, which works on straight values, has been applied.
    options.color_mode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
    options.use_threads = 0;
    const WebPData webp = View(file);
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&webp, &options);
    if (!decoder) {
        info.error = {Kind::Damaged, QStringLiteral("unreadable WebP animation")};
        return info;
    }
    const QByteArray profile = Profile(file);
    QImage image = AllocateImage(info.canvas.width(), info.canvas.height(), QImage::Format_ARGB32,
                                 &info.error);
    int previous = 0, shown = 0;
    bool stopped = false;
    while (!image.isNull() && shown < info.frames && WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* canvas = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &canvas, &timestamp) || !canvas) {
            if (shown == 0)
                info.error = {Kind::Damaged, QStringLiteral("unreadable WebP animation")};
            else
                info.truncated = true;
            break;
        }
        const size_t rowBytes = size_t(image.width()) * 4;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), canvas + rowBytes * size_t(y), rowBytes);
        QImage frame = image;
        if (!profile.isEmpty()) ConvertToSrgb(frame, profile);
        frame = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        AnimationFrame f;
        f.image = std::move(frame);
        f.delayMs = NormalizedDelay(timestamp - previous);
        previous = timestamp;
        ++shown;
        if (!take(f)) {
            stopped = true;
            break;
        }
    }
    WebPAnimDecoderDelete(decoder);
    if (shown < info.frames && !stopped && !info.error.failed()) {
        info.truncated = true;
        info.frames = shown;
    }
    return info;
}

} // namespace pixolt::decode
