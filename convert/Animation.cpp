/*
 * Takes an animated GIF or WebP from its opened source to encoded bytes, in steps that share one
 * RenderedOutput. The probe counts the frames and fills out.frames or out.failure. Rendering then
 * reads the source again from its start, draws the frames one by one and leaves them in
 * out.animation. Encoding takes an animation encoder when at least two frames are there, and the
 * still encoder otherwise. The probe must come first, as rendering adds to the cut mark it left.
 */
#include "convert/Animation.h"

#include "imageops/RenderFrame.h"
#include "imaging/Formats.h"

#include <QSet>

#include <cstring>

namespace pixolt {

namespace {

const char* OutputName(int formatIndex) {
    const OutputFormat* output = FindOutput(formatIndex);
    // An unknown format gives a string, not null, because callers hand the result straight to
    // strcmp.
    return output ? output->format->name : "";
}

bool AnimatedFormat(const char* name) {
    return std::strcmp(name, "gif") == 0 || std::strcmp(name, "webp") == 0;
}

// Whether a picture has at most 256 colours, as a GIF's frame drawn at its
// own size does: such frames may come out smaller without loss.
bool FewColours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        // Pixels are read as 32-bit values, so the image must be in such a format. Alpha counts
        // too: one colour at two opacities is two entries.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seen.insert(line[x]);
            // The 257th colour ends the scan, so a photo-like frame is given up early and the set
            // stays small.
            if (seen.size() > 256) return false;
        }
    }
    return true;
}

} // namespace

AnimationInfo ProbeAnimation(const RowJob& job, OpenedSource& source, RenderedOutput& out) {
    AnimationInfo still;
    still.frames = 1;
    still.loopCount = 1;
    if (job.job.firstFrameOnly || !AnimatedFormat(source.Format()->name)) return still;
    AnimationInfo info = ReadAnimationInfo(source.Rewound());
    if (info.overLimit) {
        out.failure.kind = FailureKind::TooLarge;
        out.failure.path = job.path;
        out.failure.detailKey = "FailFrameLimitLng";
        out.failure.detailArgs = {QString::number(info.frames),
                                  QString::number(info.canvas.width()),
                                  QString::number(info.canvas.height()),
                                  QString::number(kMaxAnimationPixels / 1'000'000)};
        return info;
    }
    // A file the counting cannot read goes to the still decoder, which says
    // why in its own words (or reads what it can).
    if (!info.ok()) return still;
    out.frames.frames = info.frames;
    // A 40-frame GIF notes 40 written for a WebP output, but 1 for a still format.
    out.frames.written = KeepsAnimation(info, out.formatIndex) ? info.frames : 1;
    out.frames.cut = info.truncated;
    return info;
}

bool KeepsAnimation(const AnimationInfo& info, int formatIndex) {
    return info.frames > 1 && AnimatedFormat(OutputName(formatIndex));
}

qint64 AnimationMemory(const AnimationInfo& info, QSize target) {
    const qint64 canvas = qint64(info.canvas.width()) * info.canvas.height() * 4;
    // The leading casts keep the products in 64 bits. Ten frames of 50x50 from a 100x100 canvas
    // give 3 * 40,000 + 100,000 = 220,000 bytes.
    return 3 * canvas + qint64(info.frames) * target.width() * target.height() * 4;
}

RenderedFrame RenderAnimationFrames(OpenedSource& source, const RowSettings& row,
                                    const FrameRequest& request, RenderedOutput& out) {
    auto animation = std::make_shared<Animation>();
    RenderedFrame first;
    FrameRequest each = request;
    bool failed = false;
    const AnimationInfo info = DecodeAnimation(source.Rewound(), [&](const AnimationFrame& frame) {
        RenderedFrame drawn = RenderFrame(frame.image, row, each);
        if (!drawn.ok()) {
            first = drawn;
            failed = true;
            return false;
        }
        if (animation->frames.empty()) {
            // The first frame's choice holds for all.
            each.placement = drawn.placement;
            each.attention = false;
            // Copied before the image is moved out of drawn below.
            first = drawn;
        }
        animation->frames.push_back({std::move(drawn.image), frame.delayMs});
        return true;
    });
    // A frame that cannot be drawn fails the whole animation, even after good ones: first then
    // holds that frame's failed result and out.animation stays unset. A decoding error after seven
    // frames instead keeps the seven and marks a cut.
    if (failed) return first;
    if (info.error.failed() && animation->frames.empty()) {
        out.failure = DecodeFailure(source.Path(), info.error);
        return {};
    }
    animation->loopCount = info.loopCount;
    // Only the first drawn frame is counted, and only for a source with a palette.
    animation->palette = info.palette && FewColours(animation->frames.front().image);
    animation->fromPalette = info.palette;
    out.frames.frames = int(animation->frames.size());
    // Replaces the probe's counts with the frames really drawn.
    out.frames.written = out.frames.frames;
    out.frames.cut = out.frames.cut || info.truncated || info.error.failed();
    first.image = animation->frames.front().image;
    // Handed over last, since the lines above still read through the pointer.
    out.animation = std::move(animation);
    return first;
}

QByteArray EncodeRow(const RenderedRow& row, const EncoderSettings& settings,
                     ConvertFailure* failure) {
    return EncodeRow(row, row.info, settings, failure);
}

QByteArray EncodeRow(const RenderedOutput& row, const PhotoInfo& info,
                     const EncoderSettings& settings, ConvertFailure* failure,
                     EncodeOutcome* outcome, QThreadPool* helpers) {
    if (!row.animation || row.animation->frames.size() < 2)
        return EncodeOutput(row.frame, row.formatIndex, settings, row.iconSize, failure, info,
                            outcome);
    if (outcome) *outcome = EncodeOutcome{0, 1, false, false};
    QString reason;
    QByteArray bytes;
    if (std::strcmp(OutputName(row.formatIndex), "gif") == 0)
        bytes = EncodeGifAnimation(*row.animation, &reason);
    else
        bytes =
            EncodeWebpAnimation(*row.animation, settings.jpegQuality, &reason, nullptr, helpers);
    // The limit is only reported here: with maxBytes at 500,000, a result of 620,000 bytes sets
    // the mark and is still returned. Zero means no limit.
    if (outcome)
        outcome->limitMissed =
            settings.maxBytes > 0 && !bytes.isEmpty() && bytes.size() > settings.maxBytes;
    ConvertFailure result;
    if (bytes.isEmpty()) {
        result.kind = FailureKind::CannotEncode;
        result.detail = reason;
    }
    // Written on success too, so an earlier reason does not linger in the caller's variable.
    if (failure) *failure = result;
    return bytes;
}

} // namespace pixolt
