// Animated GIF with giflib: every frame composed on the canvas as browsers
// show it. The canvas starts transparent; a frame draws its non-transparent
// pixels over it, clipped to the canvas (a frame reaching outside it loses
// that part); after the frame is shown, its disposal clears its rectangle
// (background: transparent, as browsers do), restores what was there before
// it (previous), or leaves it. The file is walked twice: once over the
// compressed data alone, for the frame count that bounds the memory, then
// decoding.

#include "imaging/Animation.h"
#include "imaging/DecodeSupport.h"
#include "imaging/GifSupport.h"

#include <QIODevice>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace pixolt::decode {

namespace {

int ReadData(GifFileType* gif, GifByteType* data, int length) {
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return static_cast<int>(ReadFully(*device, reinterpret_cast<char*>(data), length));
}

using gif::GifError;
using gif::GifFile;

bool Cut(int code) {
    return code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON;
}

// What the extensions before a frame say about it.
struct FrameControl {
    int transparent = NO_TRANSPARENT_COLOR;
    int disposal = DISPOSAL_UNSPECIFIED;
    int delayCs = 0;
};

// Reads one extension: a graphic control block sets `control`, a looping
// block (NETSCAPE2.0 or ANIMEXTS1.0) the loop count.
bool ReadExtension(GifFileType* gif, FrameControl* control, int* loopCount) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    bool looping = false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
            control->transparent = gcb.TransparentColor;
            control->disposal = gcb.DisposalMode;
            control->delayCs = gcb.DelayTime;
        }
    } else if (code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11) {
        looping = std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                  std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0;
    }
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
        if (looping && block && block[0] >= 3 && block[1] == 1) {
            // The count repeats the animation after its first showing; 0 is
            // forever.
            const int repeats = block[2] | block[3] << 8;
            *loopCount = repeats == 0 ? 0 : repeats + 1;
            looping = false;
        }
    }
    return true;
}

std::vector<QRgb> FramePalette(const GifFileType& gif, int transparentIndex) {
    std::vector<QRgb> palette(256, qRgb(0, 0, 0));
    const ColorMapObject* map = gif.Image.ColorMap ? gif.Image.ColorMap : gif.SColorMap;
    if (map && map->Colors) {
        const int count = std::min(map->ColorCount, 256);
        for (int i = 0; i < count; ++i)
            palette[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    } else {
        for (int i = 0; i < 256; ++i)
            palette[i] = qRgb(i, i, i);
    }
    if (transparentIndex >= 0 && transparentIndex < 256) palette[transparentIndex] = 0;
    return palette;
}

// Whether the rest of the file can hold `pixels` pixels of LZW codes (see
// GifDecode.cpp): bounds the index buffer of a frame by the data present.
bool DataCanHold(QIODevice& device, qint64 pixels) {
    constexpr qint64 kMaxPixelsPerCode = 4096;
    if (device.isSequential()) return true;
    const qint64 codes = (device.size() - device.pos()) * 8 / 3 + 1;
    return pixels / kMaxPixelsPerCode <= codes;
}

// A frame's pixel count as the limit sees it: never nothing, so that
// millions of tiny frames are bounded too.
constexpr qint64 kLeastFramePixels = 4096;

qint64 LimitPixels(QSize canvas, qint64 frames) {
    return frames * std::max<qint64>(qint64(canvas.width()) * canvas.height(), kLeastFramePixels);
}

DecodeError FrameLimitError(QSize canvas, qint64 frames) {
    return {Kind::TooLarge,
            QStringLiteral("%1 frames of %2 x %3 pixels are beyond the limit of %4 megapixels")
                .arg(frames)
                .arg(canvas.width())
                .arg(canvas.height())
                .arg(kMaxAnimationPixels / 1'000'000)};
}

// Walks the file: with `take` null only over the compressed data (counting),
// else decoding and composing each frame and handing it over.
AnimationInfo Walk(QIODevice& device, const FrameSink* take) {
    AnimationInfo info;
    info.palette = true;
    info.loopCount = 1;
    int openError = 0;
    GifFile gif(DGifOpen(&device, ReadData, &openError));
    if (!gif) {
        info.error = GifError(openError);
        return info;
    }
    info.canvas = QSize(gif->SWidth, gif->SHeight);
    if (const auto screen = gif::ScreenError(*gif)) {
        info.error = *screen;
        return info;
    }

    QImage canvas, before;
    if (take) {
        canvas = AllocateImage(gif->SWidth, gif->SHeight, QImage::Format_ARGB32_Premultiplied,
                               &info.error);
        if (canvas.isNull()) return info;
        canvas.fill(0);
    }
    const QRect screen(0, 0, gif->SWidth, gif->SHeight);
    std::vector<GifPixelType> indices;
    FrameControl control;
    // A cut, or data broken past repair, after a whole frame ends the
    // animation there: the frames before it are kept.
    const auto cutAt = [&](int code) {
        if (info.frames > 0) {
            info.truncated = true;
            return true;
        }
        info.error = GifError(code);
        return false;
    };
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            // The end of the data between frames: the trailer alone is
            // missing, which many writers leave out.
            if (Cut(gif->Error) && info.frames > 0) break;
            cutAt(gif->Error);
            break;
        }
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif.get(), &control, &info.loopCount)) {
                cutAt(gif->Error);
                break;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            cutAt(gif->Error);
            break;
        }
        const GifImageDesc frame = gif->Image;
        if (frame.Width <= 0 || frame.Height <= 0 || !WithinPixelLimit(frame.Width, frame.Height)) {
            if (info.frames == 0)
                info.error = {Kind::Damaged, QStringLiteral("GIF frame has no pixels")};
            else
                info.truncated = true;
            break;
        }
        if (!take) {
            int codeSize = 0;
            GifByteType* block = nullptr;
            bool ok = DGifGetCode(gif.get(), &codeSize, &block) != GIF_ERROR;
            while (ok && block)
                ok = DGifGetCodeNext(gif.get(), &block) != GIF_ERROR;
            if (!ok) {
                cutAt(gif->Error);
                break;
            }
        } else {
            if (!DataCanHold(device, qint64(frame.Width) * frame.Height)) {
                if (info.frames == 0)
                    info.error = {Kind::Truncated,
                                  QStringLiteral("truncated GIF data (too little for a %1 x %2 "
                                                 "frame)")
                                      .arg(frame.Width)
                                      .arg(frame.Height)};
                else
                    info.truncated = true;
                break;
            }
            indices.assign(size_t(frame.Width) * size_t(frame.Height), 0);
            static constexpr int kPassStart[] = {0, 4, 2, 1};
            static constexpr int kPassStep[] = {8, 8, 4, 2};
            const int passes = frame.Interlace ? 4 : 1;
            bool ok = true;
            for (int pass = 0; ok && pass < passes; ++pass) {
                const int start = frame.Interlace ? kPassStart[pass] : 0;
                const int step = frame.Interlace ? kPassStep[pass] : 1;
                for (int row = start; ok && row < frame.Height; row += step)
                    ok = DGifGetLine(gif.get(), indices.data() + size_t(row) * frame.Width,
                                     frame.Width) != GIF_ERROR;
            }
            if (!ok) {
                cutAt(gif->Error);
                break;
            }
            const QRect drawn = QRect(frame.Left, frame.Top, frame.Width, frame.Height) & screen;
            if (control.disposal == DISPOSE_PREVIOUS) before = canvas.copy();
            const std::vector<QRgb> palette = FramePalette(*gif, control.transparent);
            for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
                const GifPixelType* line =
                    indices.data() + size_t(y - frame.Top) * frame.Width - frame.Left;
                auto* out = reinterpret_cast<QRgb*>(canvas.scanLine(y));
                for (int x = drawn.left(); x <= drawn.right(); ++x) {
                    if (line[x] != control.transparent) out[x] = palette[line[x]];
                }
            }
            AnimationFrame shown;
            shown.image = canvas;
            shown.delayMs = NormalizedDelay(control.delayCs * 10);
            info.durationMs += shown.delayMs;
            ++info.frames;
            const bool more = (*take)(shown);
            shown.image = QImage();
            if (!more) break;
            if (control.disposal == DISPOSE_BACKGROUND) {
                for (int y = drawn.top(); y <= drawn.bottom(); ++y)
                    std::fill_n(reinterpret_cast<QRgb*>(canvas.scanLine(y)) + drawn.left(),
                                drawn.width(), QRgb(0));
            } else if (control.disposal == DISPOSE_PREVIOUS) {
                canvas = std::move(before);
                before = QImage();
            }
            control = FrameControl();
            continue;
        }
        info.durationMs += NormalizedDelay(control.delayCs * 10);
        ++info.frames;
        control = FrameControl();
        if (LimitPixels(info.canvas, info.frames) > kMaxAnimationPixels) {
            info.error = FrameLimitError(info.canvas, info.frames);
            info.overLimit = true;
            break;
        }
    }
    if (!info.error.failed() && info.frames == 0)
        info.error = {Kind::Damaged, QStringLiteral("GIF contains no image")};
    return info;
}

} // namespace

AnimationInfo ReadGifAnimationInfo(QIODevice& device) {
    return Walk(device, nullptr);
}

AnimationInfo DecodeGifAnimation(QIODevice& device, const FrameSink& take) {
    const qint64 start = device.pos();
    const AnimationInfo counted = Walk(device, nullptr);
    if (counted.error.failed()) return counted;
    if (!device.seek(start)) {
        AnimationInfo info = counted;
        info.error = {Kind::CannotRead, QStringLiteral("cannot read the GIF file again")};
        return info;
    }
    // Decoding stops at the counted frames: a cut found only there (LZW
    // data that ends early) ends the animation as a cut found counting does.
    int left = counted.frames;
    const FrameSink counting = [&](const AnimationFrame& f) { return take(f) && --left > 0; };
    AnimationInfo info = Walk(device, &counting);
    if (left > 0 && !info.error.failed()) info.truncated = true;
    if (left == 0) info.truncated = counted.truncated;
    return info;
}

} // namespace pixolt::decode
