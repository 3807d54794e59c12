// WebP decoding with libwebp: still pictures straight into the picture's
// rows, an animation's first frame through the demuxer, which composes it on
// the canvas. The whole file is read first: libwebp decodes from memory, and
// a WebP file is small beside the pixels it holds. The picture comes out as
// stored: the conversion turns it by the orientation of the file's EXIF
// chunk, which the header reports.

#include "imaging/ColourProfile.h"
#include "imaging/DecodeSupport.h"
#include "imaging/ExifOrientation.h"

#include <QIODevice>
#include <QtEndian>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/mux_types.h>

#include <algorithm>
#include <cstring>

namespace pixolt::decode {

namespace {

// The header of a still WebP lies in its first 30 bytes; an extended file's
// canvas size sits in the VP8X chunk at the same place.
constexpr qint64 kHeaderBytes = 64;

DecodeError StatusError(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OK:
        break;
    case VP8_STATUS_OUT_OF_MEMORY:
        return {Kind::NoMemory, QStringLiteral("not enough memory to decode the WebP picture")};
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return {Kind::Truncated, QStringLiteral("truncated WebP data")};
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return {Kind::Unsupported, QStringLiteral("unsupported WebP feature")};
    default:
        break;
    }
    return {Kind::Damaged, QStringLiteral("unreadable WebP data")};
}

bool Features(const QByteArray& data, WebPBitstreamFeatures* features, DecodeError* error) {
    const VP8StatusCode status = WebPGetFeatures(reinterpret_cast<const uint8_t*>(data.constData()),
                                                 static_cast<size_t>(data.size()), features);
    if (status != VP8_STATUS_OK) {
        *error = StatusError(status);
        return false;
    }
    if (features->width <= 0 || features->height <= 0) {
        *error = {Kind::Damaged, QStringLiteral("unreadable WebP data (invalid image size)")};
        return false;
    }
    return true;
}

// An EXIF block longer than this is read no further: the orientation sits in
// its first directory.
constexpr qint64 kMaxExifBytes = 64 * 1024;
// Chunks looked through for the EXIF chunk: an animation has one a frame.
constexpr int kMaxChunks = 1 << 16;

// The orientation in the EXIF chunk of an extended file (a VP8X chunk first),
// 1 for a file without one. The EXIF chunk follows the picture's data, so the
// chunks are walked by their headers, each body skipped, never read. The
// chunk is taken whatever the VP8X flags say, as the photo information that
// goes to the output takes it. `start` is where the file starts on the
// device; `head` its first bytes.
int ExifChunkOrientation(QIODevice& device, qint64 start, const QByteArray& head) {
    if (head.size() < 16 || QByteArrayView(head).sliced(12, 4) != "VP8X") return kUpright;
    qint64 end = start + 8 + qint64(qFromLittleEndian<quint32>(head.constData() + 4));
    if (!device.isSequential()) end = std::min(end, device.size());
    qint64 at = start + 12;
    for (int i = 0; i < kMaxChunks && at + 8 <= end; ++i) {
        char chunk[8];
        if (!device.seek(at) || ReadFully(device, chunk, 8) != 8) break;
        const quint32 size = qFromLittleEndian<quint32>(chunk + 4);
        if (std::memcmp(chunk, "EXIF", 4) == 0)
            return ExifOrientation(device.read(std::min<qint64>(size, kMaxExifBytes)));
        at += 8 + qint64(size) + (size & 1); // a chunk of odd length is padded
    }
    return kUpright;
}

// Why an animation's frames cannot be had: the demuxer, reading what there
// is, tells a file cut short from a broken one.
DecodeError AnimationError(const WebPData& webp) {
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    WebPDemuxDelete(WebPDemuxPartial(&webp, &state));
    const bool cut = state == WEBP_DEMUX_PARSING_HEADER || state == WEBP_DEMUX_PARSED_HEADER;
    return {cut ? Kind::Truncated : Kind::Damaged, QStringLiteral("unreadable WebP animation")};
}

// The first frame of an animation, composed on its canvas, into `image`
// (Format_ARGB32 of the canvas size).
bool DecodeFirstFrame(const QByteArray& data, QImage& image, DecodeError* error) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        *error = {Kind::Unsupported, QStringLiteral("WebP decoder version mismatch")};
        return false;
    }
    options.color_mode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
    options.use_threads = 0;
    WebPData webp{reinterpret_cast<const uint8_t*>(data.constData()),
                  static_cast<size_t>(data.size())};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&webp, &options);
    if (!decoder) {
        *error = AnimationError(webp);
        return false;
    }
    WebPAnimInfo info;
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    const bool ok = WebPAnimDecoderGetInfo(decoder, &info) &&
                    int(info.canvas_width) == image.width() &&
                    int(info.canvas_height) == image.height() &&
                    WebPAnimDecoderGetNext(decoder, &canvas, &timestamp) && canvas;
    if (ok) {
        const size_t rowBytes = size_t(image.width()) * 4;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), canvas + rowBytes * size_t(y), rowBytes);
    } else {
        *error = AnimationError(webp);
    }
    WebPAnimDecoderDelete(decoder);
    return ok;
}

// The ICC profile of an extended file (a VP8X chunk first, its flag set),
// empty for a simple file, which has none.
QByteArray Profile(const QByteArray& data) {
    constexpr qsizetype kFlagsAt = 20;
    if (data.size() <= kFlagsAt || QByteArrayView(data).sliced(12, 4) != "VP8X" ||
        !(uchar(data[kFlagsAt]) & ICCP_FLAG))
        return {};
    const WebPData webp{reinterpret_cast<const uint8_t*>(data.constData()),
                        static_cast<size_t>(data.size())};
    WebPDemuxer* demux = WebPDemux(&webp);
    if (!demux) return {};
    QByteArray profile;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        profile = QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes),
                             qsizetype(chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return profile;
}

} // namespace

DecodedImage DecodeWebp(QIODevice& device) {
    const QByteArray data = device.readAll();
    WebPBitstreamFeatures features;
    DecodeError error;
    if (!Features(data, &features, &error)) return Failure(error);
    const QSize sourceSize(features.width, features.height);
    QImage image = AllocateImage(features.width, features.height, QImage::Format_ARGB32, &error);
    if (image.isNull()) return Failure(error, sourceSize);

    if (features.has_animation) {
        if (!DecodeFirstFrame(data, image, &error)) return Failure(error, sourceSize);
    } else {
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config))
            return Failure({Kind::Unsupported, QStringLiteral("WebP decoder version mismatch")},
                           sourceSize);
        // QImage's 32-bit pixels are B, G, R, A in memory on little-endian
        // machines and A, R, G, B on big-endian ones.
        config.output.colorspace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = image.bits();
        config.output.u.RGBA.stride = static_cast<int>(image.bytesPerLine());
        config.output.u.RGBA.size = static_cast<size_t>(image.sizeInBytes());
        const VP8StatusCode status = WebPDecode(reinterpret_cast<const uint8_t*>(data.constData()),
                                                static_cast<size_t>(data.size()), &config);
        WebPFreeDecBuffer(&config.output);
        if (status != VP8_STATUS_OK) return Failure(StatusError(status), sourceSize);
    }
    ConvertToSrgb(image, Profile(data));
    FinishStraightAlpha(image);
    DecodedImage result;
    result.image = std::move(image);
    result.sourceSize = sourceSize;
    return result;
}

ImageHeader ReadWebpHeader(QIODevice& device) {
    const qint64 fileSize = device.size();
    const qint64 start = device.pos();
    const QByteArray head = device.read(kHeaderBytes);
    WebPBitstreamFeatures features;
    DecodeError error;
    if (!Features(head, &features, &error)) return HeaderFailure(error);
    ImageHeader header;
    header.size = QSize(features.width, features.height);
    header.orientation = ExifChunkOrientation(device, start, head);
    // The decoder holds the whole file.
    header.decoderBytes = qMax<qint64>(fileSize, 0);
    return header;
}

} // namespace pixolt::decode
