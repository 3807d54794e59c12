// GIF decoding with giflib: the first frame, drawn at its place on a
// transparent canvas of the logical screen's size, with its transparent
// colour and interlacing. giflib reports errors by return codes, kept per
// file handle, so nothing here is shared between threads.

#include "imaging/DecodeSupport.h"

#include <QIODevice>
#include <QtEndian>

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace pixolt::decode {

namespace {

int ReadData(GifFileType* gif, GifByteType* data, int length) {
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return static_cast<int>(ReadFully(*device, reinterpret_cast<char*>(data), length));
}

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

DecodeErrorKind GifErrorKind(int code) {
    switch (code) {
    case D_GIF_ERR_READ_FAILED: // our reader gives less only at the end of the data
    case D_GIF_ERR_EOF_TOO_SOON:
        return Kind::Truncated;
    case D_GIF_ERR_NOT_ENOUGH_MEM:
        return Kind::NoMemory;
    default:
        return Kind::Damaged;
    }
}

DecodeError GifError(int code) {
    const char* text = GifErrorString(code);
    return {GifErrorKind(code), QStringLiteral("unreadable GIF data (%1)")
                                    .arg(text ? QString::fromLatin1(text) : QString::number(code))};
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

} // namespace

DecodedImage DecodeGif(QIODevice& device) {
    int openError = 0;
    GifFile gif(DGifOpen(&device, ReadData, &openError));
    if (!gif) return Failure(GifError(openError));
    const QSize sourceSize(gif->SWidth, gif->SHeight);
    if (gif->SWidth <= 0 || gif->SHeight <= 0)
        return Failure({Kind::Damaged, QStringLiteral("GIF screen has no pixels (%1 x %2)")
                                           .arg(gif->SWidth)
                                           .arg(gif->SHeight)},
                       sourceSize);
    if (!WithinPixelLimit(gif->SWidth, gif->SHeight))
        return Failure(TooLargeError(gif->SWidth, gif->SHeight), sourceSize);

    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return Failure(GifError(gif->Error), sourceSize);
        if (record == TERMINATE_RECORD_TYPE)
            return Failure({Kind::Damaged, QStringLiteral("GIF contains no image")}, sourceSize);
        if (record == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif.get(), &transparentIndex))
                return Failure(GifError(gif->Error), sourceSize);
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) break;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Failure(GifError(gif->Error), sourceSize);

    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0)
        return Failure({Kind::Damaged, QStringLiteral("GIF frame has no pixels")}, sourceSize);
    if (!WithinPixelLimit(frame.Width, frame.Height))
        return Failure(TooLargeError(frame.Width, frame.Height), sourceSize);
    if (!DataCanHold(device, qint64(frame.Width) * frame.Height))
        return Failure(
            {Kind::Truncated, QStringLiteral("truncated GIF data (too little for a %1 x %2 frame)")
                                  .arg(frame.Width)
                                  .arg(frame.Height)},
            sourceSize);

    // The frame's colour indices are read whole before the screen is
    // allocated: their size is bounded by the data present, the screen's is
    // not, so a damaged file never costs the screen's memory.
    std::vector<GifPixelType> indices(static_cast<size_t>(frame.Width) *
                                      static_cast<size_t>(frame.Height));
    // Interlaced frames store rows in four passes: every 8th row from 0,
    // every 8th from 4, every 4th from 2, every 2nd from 1.
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kPassStart[pass] : 0;
        const int step = frame.Interlace ? kPassStep[pass] : 1;
        for (int row = start; row < frame.Height; row += step) {
            GifPixelType* line = indices.data() + static_cast<size_t>(row) * frame.Width;
            if (DGifGetLine(gif.get(), line, frame.Width) == GIF_ERROR)
                return Failure(GifError(gif->Error), sourceSize);
        }
    }

    DecodeError error;
    QImage canvas = AllocateImage(gif->SWidth, gif->SHeight, QImage::Format_ARGB32, &error);
    if (canvas.isNull()) return Failure(error, sourceSize);
    canvas.fill(0);
    const std::vector<QRgb> palette = Palette(*gif, transparentIndex);
    const int x0 = std::max(0, frame.Left);
    const int x1 = std::min(gif->SWidth, frame.Left + frame.Width);
    for (int row = 0; row < frame.Height; ++row) {
        const int y = frame.Top + row;
        if (y < 0 || y >= gif->SHeight) continue;
        const GifPixelType* line = indices.data() + static_cast<size_t>(row) * frame.Width;
        auto* out = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = x0; x < x1; ++x)
            out[x] = palette[line[x - frame.Left]];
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
