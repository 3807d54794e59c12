// GIF decoding with giflib: the first frame, drawn at its place on a
// transparent canvas of the logical screen's size, with its transparent
// colour and interlacing. A frame whose data ends early (no terminator, a
// last data block cut short) is whole when every pixel was decoded before
// the end. giflib reports errors by return codes, kept per
// file handle, so nothing here is shared between threads.

#include "imaging/DecodeSupport.h"
#include "imaging/GifSupport.h"

#include <QIODevice>
#include <QtEndian>

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace pixolt::decode {

namespace {

// What giflib reads from, and what it is given past the end of the file.
struct Source {
    QIODevice* device = nullptr;
    // Once the frame's data has begun, a read past the end gets `pad`
    // bytes (then zeros, the terminator that ends giflib's skip of the rest
    // of the data) instead of failing: giflib fails a frame whose data ends
    // even where every pixel was already decoded, as it reads on to the end
    // of the data.
    bool padding = false;
    uchar pad = 0;
    qint64 padded = 0; // bytes given that the file does not hold
};

// Pad bytes given before the zeros: more than one whole data block.
constexpr qint64 kMaxPadBytes = 2 * 256;

int ReadData(GifFileType* gif, GifByteType* data, int length) {
    auto* s = static_cast<Source*>(gif->UserData);
    const qint64 n = ReadFully(*s->device, reinterpret_cast<char*>(data), length);
    if (n >= length || !s->padding) return static_cast<int>(n);
    for (qint64 i = std::max<qint64>(n, 0); i < length; ++i)
        data[i] = s->padded++ < kMaxPadBytes ? s->pad : 0;
    return length;
}

using gif::GifError;
using gif::GifFile;

// A frame whose data ends before its last pixel.
DecodeError Cut() {
    return {Kind::Truncated, QStringLiteral("truncated GIF data (the frame's data ends before "
                                            "its last pixel)")};
}

// The colours of the first frame: its own table, else the global one, else
// grey levels. Indices beyond the table are black; the transparent index is
// transparent.
std::vector<QRgb> Palette(const GifFileType& gif, int transparentIndex) {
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

// Reads the extension blocks of one extension; returns the transparent index
// that a graphic control extension sets, or `transparentIndex` unchanged.
bool ReadExtension(GifFileType* gif, int* transparentIndex) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
            *transparentIndex = gcb.TransparentColor;
    }
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

// Whether the rest of the file can hold `pixels` pixels of LZW codes. A
// code is 3 bits at the least, and yields at most one pixel more than the
// code before it and never more than the 4096 of a full table; a device of
// unknown size always can.
bool DataCanHold(QIODevice& device, qint64 pixels) {
    constexpr qint64 kMaxPixelsPerCode = 4096;
    if (device.isSequential()) return true;
    const qint64 codes = (device.size() - device.pos()) * 8 / 3 + 1;
    return pixels / kMaxPixelsPerCode <= codes;
}

// The first frame's colour indices and what draws them, read with `pad`
// given past the end of the file.
struct Frame {
    QSize screen;
    GifImageDesc desc{};
    std::vector<QRgb> palette;
    std::vector<GifPixelType> indices;
    DecodeError error;
    bool padded = false; // the data ran past the end of the file
};

Frame ReadFirstFrame(QIODevice& device, uchar pad) {
    Frame f;
    Source source{&device, false, pad, 0};
    int openError = 0;
    GifFile gif(DGifOpen(&source, ReadData, &openError));
    if (!gif) {
        f.error = GifError(openError);
        return f;
    }
    f.screen = QSize(gif->SWidth, gif->SHeight);
    if (const auto screen = gif::ScreenError(*gif)) {
        f.error = *screen;
        return f;
    }

    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            f.error = GifError(gif->Error);
            return f;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            f.error = {Kind::Damaged, QStringLiteral("GIF contains no image")};
            return f;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif.get(), &transparentIndex)) {
                f.error = GifError(gif->Error);
                return f;
            }
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) break;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        f.error = GifError(gif->Error);
        return f;
    }

    const GifImageDesc& frame = gif->Image;
    f.desc = frame;
    if (frame.Width <= 0 || frame.Height <= 0) {
        f.error = {Kind::Damaged, QStringLiteral("GIF frame has no pixels")};
        return f;
    }
    if (!WithinPixelLimit(frame.Width, frame.Height)) {
        f.error = TooLargeError(frame.Width, frame.Height);
        return f;
    }
    if (!DataCanHold(device, qint64(frame.Width) * frame.Height)) {
        f.error = {Kind::Truncated,
                   QStringLiteral("truncated GIF data (too little for a %1 x %2 frame)")
                       .arg(frame.Width)
                       .arg(frame.Height)};
        return f;
    }

    // The frame's colour indices are read whole before the screen is
    // allocated: their size is bounded by the data present, the screen's is
    // not, so a damaged file never costs the screen's memory.
    f.indices.resize(static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height));
    // Interlaced frames store rows in four passes: every 8th row from 0,
    // every 8th from 4, every 4th from 2, every 2nd from 1.
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    source.padding = true;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kPassStart[pass] : 0;
        const int step = frame.Interlace ? kPassStep[pass] : 1;
        for (int row = start; row < frame.Height; row += step) {
            GifPixelType* line = f.indices.data() + static_cast<size_t>(row) * frame.Width;
            if (DGifGetLine(gif.get(), line, frame.Width) == GIF_ERROR) {
                f.padded = source.padded > 0;
                f.error = f.padded ? Cut() : GifError(gif->Error);
                return f;
            }
        }
    }
    f.padded = source.padded > 0;
    f.palette = Palette(*gif, transparentIndex);
    return f;
}

} // namespace

DecodedImage DecodeGif(QIODevice& device) {
    const qint64 start = device.pos();
    Frame f = ReadFirstFrame(device, 0x00);
    if (!f.error.failed() && f.padded) {
        // The data ended before giflib was done with it. The frame is whole
        // only where no byte past the end went into a pixel: read once more
        // with other bytes there, which would give other pixels.
        device.seek(start);
        const Frame again = ReadFirstFrame(device, 0xFF);
        if (again.error.failed() || again.indices != f.indices) f.error = Cut();
    }
    const QSize sourceSize = f.screen;
    if (f.error.failed()) return Failure(f.error, sourceSize);

    const GifImageDesc& frame = f.desc;
    DecodeError error;
    QImage canvas =
        AllocateImage(sourceSize.width(), sourceSize.height(), QImage::Format_ARGB32, &error);
    if (canvas.isNull()) return Failure(error, sourceSize);
    canvas.fill(0);
    const int x0 = std::max(0, frame.Left);
    const int x1 = std::min(sourceSize.width(), frame.Left + frame.Width);
    for (int row = 0; row < frame.Height; ++row) {
        const int y = frame.Top + row;
        if (y < 0 || y >= sourceSize.height()) continue;
        const GifPixelType* line = f.indices.data() + static_cast<size_t>(row) * frame.Width;
        auto* out = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = x0; x < x1; ++x)
            out[x] = f.palette[line[x - frame.Left]];
    }
    FinishStraightAlpha(canvas);
    DecodedImage result;
    result.image = std::move(canvas);
    result.sourceSize = sourceSize;
    return result;
}

ImageHeader ReadGifHeader(QIODevice& device) {
    // Signature (6 bytes), then the logical screen's width and height.
    const QByteArray head = device.read(10);
    if (head.size() < 10)
        return HeaderFailure({Kind::Truncated, QStringLiteral("truncated GIF data")});
    ImageHeader header;
    header.size = QSize(qFromLittleEndian<quint16>(head.constData() + 6),
                        qFromLittleEndian<quint16>(head.constData() + 8));
    return header;
}

} // namespace pixolt::decode
