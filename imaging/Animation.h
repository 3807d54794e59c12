#pragma once

// Animated GIF and WebP: what a file holds (frames, delays, loop count),
// its frames decoded one after the other as full pictures of the canvas
// (each frame composed on what the earlier ones left, by its disposal and
// blend rules), and an animation written back as GIF or WebP.

#include "imaging/DecodeError.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;
class QThreadPool;

namespace pixolt {

// An animation is refused before any frame is decoded when its frames
// together pass this many pixels (frames x canvas width x height): about
// 1.6 GB of 32-bit pixels, were they all held at once.
inline constexpr qint64 kMaxAnimationPixels = 400'000'000;

// Delays below this are shown as kShortDelayMs by browsers (files made for
// "as fast as possible" would otherwise spin); the program reads them the same.
inline constexpr int kMinDelayMs = 20;
inline constexpr int kShortDelayMs = 100;
int NormalizedDelay(int milliseconds);

// What an animated file holds, read without decoding its pixels.
struct AnimationInfo {
    QSize canvas;
    int frames = 0;         // the whole frames: those whose data is all there
    qint64 durationMs = 0;  // of those frames, delays normalized
    int loopCount = 0;      // how often it plays: 0 forever, 1 once, ...
    bool truncated = false; // the data ends inside a frame, after the `frames` whole ones
    bool palette = false;   // frames of at most 256 colours each (GIF)
    bool overLimit = false; // refused for kMaxAnimationPixels: `frames` counted so far
    DecodeError error;
    bool ok() const { return !error.failed() && frames > 0; }
    bool Animated() const { return frames > 1 || (frames == 1 && truncated); }
};

// The animation information of a GIF or WebP file on `device` (positioned
// at its start; left anywhere). Other formats, and still WebP files, give
// one frame.
AnimationInfo ReadAnimationInfo(QIODevice& device);

// One frame as shown: the whole canvas, Format_ARGB32_Premultiplied (or
// Format_RGB32 when the animation is opaque).
struct AnimationFrame {
    QImage image;
    int delayMs = kShortDelayMs; // normalized
};

// Hands each whole frame to `take` in order (the image is only valid during
// the call; false from `take` stops). Refuses an animation beyond
// kMaxAnimationPixels before decoding. The frames before a cut in the data
// are handed over and the cut is not an error: `info.truncated` says so.
// Returns the information with the error, if any, that stopped it.
using FrameSink = std::function<bool(const AnimationFrame& frame)>;
AnimationInfo DecodeAnimation(QIODevice& device, const FrameSink& take);

// A whole animation in memory: its frames, all of one size.
struct Animation {
    std::vector<AnimationFrame> frames;
    int loopCount = 0;
    bool palette = false; // made from frames of few colours (a GIF source)
    // The source's frames were palette pictures (GIF): their dither is in
    // them already, and the GIF writer maps them to its table without more.
    bool fromPalette = false;
    QSize Size() const { return frames.empty() ? QSize() : frames.front().image.size(); }
};

// How an animated WebP is written.
enum class WebpAnimMode { Lossy, Lossless };

// The animation as a GIF: one palette for all frames made from a sample of
// them (every pixel on its nearest colour, undithered, so that LZW keeps its
// runs), or a palette per frame where that comes out smaller; each frame only
// the rectangle that changed, the pixels in it that stayed the same left
// transparent; transparency, delays and loop count kept. Empty, with the
// reason, on failure.
QByteArray EncodeGifAnimation(const Animation& animation, QString* error);

// The animation as an animated WebP through libwebp's animation encoder:
// lossy at `quality`; an animation of few colours (a GIF source) is written
// lossless where its first frame, encoded still both ways, says that wins,
// both ways (the smaller kept) where that frame cannot tell (`used` says
// which): the second of those on a thread of `helpers` if one is idle, else
// after the first on this thread, the same bytes either way.
QByteArray EncodeWebpAnimation(const Animation& animation, int quality, QString* error,
                               WebpAnimMode* used = nullptr, QThreadPool* helpers = nullptr);

namespace decode {
AnimationInfo ReadGifAnimationInfo(QIODevice& device);
AnimationInfo DecodeGifAnimation(QIODevice& device, const FrameSink& take);
AnimationInfo ReadWebpAnimationInfo(QIODevice& device);
AnimationInfo DecodeWebpAnimation(QIODevice& device, const FrameSink& take);
} // namespace decode

} // namespace pixolt
