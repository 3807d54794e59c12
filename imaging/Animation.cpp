#include "imaging/Animation.h"

#include "imaging/Formats.h"

#include <QIODevice>

#include <cstring>

namespace pixolt {

int NormalizedDelay(int milliseconds) {
    return milliseconds < kMinDelayMs ? kShortDelayMs : milliseconds;
}

namespace {

// The animated formats by their first bytes; null for any other.
enum class Animated { None, Gif, Webp };

Animated AnimatedFormat(QIODevice& device) {
    const ImageFormat* format = SniffFormat(device.peek(kSniffBytes));
    if (!format) return Animated::None;
    if (std::strcmp(format->name, "gif") == 0) return Animated::Gif;
    if (std::strcmp(format->name, "webp") == 0) return Animated::Webp;
    return Animated::None;
}

} // namespace

AnimationInfo ReadAnimationInfo(QIODevice& device) {
    switch (AnimatedFormat(device)) {
    case Animated::Gif:
        return decode::ReadGifAnimationInfo(device);
    case Animated::Webp:
        return decode::ReadWebpAnimationInfo(device);
    case Animated::None:
        break;
    }
    AnimationInfo still;
    still.frames = 1;
    still.loopCount = 1;
    return still;
}

AnimationInfo DecodeAnimation(QIODevice& device, const FrameSink& take) {
    switch (AnimatedFormat(device)) {
    case Animated::Gif:
        return decode::DecodeGifAnimation(device, take);
    case Animated::Webp:
        return decode::DecodeWebpAnimation(device, take);
    case Animated::None:
        break;
    }
    AnimationInfo none;
    none.error = {DecodeErrorKind::Unsupported, QStringLiteral("not an animated format")};
    return none;
}

} // namespace pixolt
