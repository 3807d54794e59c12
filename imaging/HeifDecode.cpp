// HEIF decoding with libheif, for both of its families: HEIC (HEVC, through
// libde265) and AVIF (AV1, through dav1d or libaom). The primary image only,
// with the file's own rotation, mirroring and cropping applied as libheif
// does by default; the header's size is the one after them, read from the
// boxes (HeifGrid.h) where libheif's own is the coded one. libheif reads the
// file through the device, so a header read touches only the boxes before
// the coded data. An ICC profile brings the picture into sRGB; colour
// described by code points (nclx) is taken as sRGB. An HEVC picture decodes
// on several threads (HeifHevc.h). An AVIF image sequence
// libheif cannot open gives its first frame through libavif
// (AvifSequence.h).

#include "imaging/AvifSequence.h"
#include "imaging/ColourProfile.h"
#include "imaging/DecodeSupport.h"
#include "imaging/HeifGrid.h"
#include "imaging/HeifHevc.h"

#include <QIODevice>
#include <QTransform>
#include <QtEndian>

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pixolt::decode {

namespace {

// Where the file starts on the device, so that libheif's positions are the
// file's own.
struct Source {
    QIODevice* device;
    qint64 start;
    qint64 size;
    // libheif asked for data beyond the end: the file is cut short there (or
    // a box claims more than it holds, which looks the same).
    bool pastEnd = false;
    // A read found less than libheif had been told the file holds: the file
    // became shorter while it was read.
    bool shrank = false;
};

int64_t Position(void* userdata) {
    auto* s = static_cast<Source*>(userdata);
    return s->device->pos() - s->start;
}

int Read(void* data, size_t size, void* userdata) {
    auto* s = static_cast<Source*>(userdata);
    const auto n = static_cast<qint64>(size);
    const qint64 got = ReadFully(*s->device, static_cast<char*>(data), n);
    if (got == n) return 0;
    // libheif reads only what it was told lies in the file, and stops the
    // process on an assertion where such a read fails: it gets zeros, and
    // the picture is refused afterwards.
    std::memset(static_cast<char*>(data) + std::max<qint64>(got, 0), 0,
                size_t(n - std::max<qint64>(got, 0)));
    s->pastEnd = true;
    s->shrank = true;
    return 0;
}

int Seek(int64_t position, void* userdata) {
    auto* s = static_cast<Source*>(userdata);
    if (position > s->size) s->pastEnd = true;
    if (position < 0 || position > s->size) return 1;
    return s->device->seek(s->start + position) ? 0 : 1;
}

heif_reader_grow_status WaitForFileSize(int64_t targetSize, void* userdata) {
    auto* s = static_cast<Source*>(userdata);
    // The file as it is now, which may be shorter than when it was opened.
    const qint64 now = std::min(s->size, s->device->size() - s->start);
    if (targetSize <= now) return heif_reader_grow_status_size_reached;
    s->pastEnd = true;
    return heif_reader_grow_status_size_beyond_eof;
}

constexpr heif_reader kReader = {1, Position, Read, Seek, WaitForFileSize};

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

DecodeErrorKind KindOf(const heif_error& error, const Source& source) {
    if (error.subcode == heif_suberror_End_of_data || source.pastEnd) return Kind::Truncated;
    if (error.subcode == heif_suberror_Security_limit_exceeded) return Kind::TooLarge;
    switch (error.code) {
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature: // a codec without a decoder among them
        return Kind::Unsupported;
    case heif_error_Memory_allocation_error:
        return Kind::NoMemory;
    default:
        return Kind::Damaged;
    }
}

DecodeError HeifError(const char* label, const heif_error& error, const Source& source) {
    return {KindOf(error, source),
            QStringLiteral("unreadable %1 data (%2)")
                .arg(QLatin1String(label),
                     QString::fromUtf8(error.message ? error.message : "unknown error"))};
}

DecodeError Shrank(const char* label) {
    return {Kind::Truncated,
            QStringLiteral("truncated %1 data (the file became shorter while it was read)")
                .arg(QLatin1String(label))};
}

// The opened file and its primary image.
struct Opened {
    Source source;
    std::unique_ptr<heif_context, ContextFree> context;
    std::unique_ptr<heif_image_handle, HandleRelease> handle;
    QSize size;
    std::optional<HeifLayout> layout; // of the primary image, from the boxes
};

bool Open(QIODevice& device, const char* label, Opened& o, DecodeError* error) {
    o.source = {&device, device.pos(), device.size() - device.pos()};
    o.context.reset(heif_context_alloc());
    if (!o.context) {
        *error = {Kind::NoMemory, QStringLiteral("not enough memory")};
        return false;
    }
    heif_error e = heif_context_read_from_reader(o.context.get(), &kReader, &o.source, nullptr);
    if (o.source.shrank) {
        *error = Shrank(label);
        return false;
    }
    if (e.code != heif_error_Ok) {
        *error = HeifError(label, e, o.source);
        return false;
    }
    heif_image_handle* handle = nullptr;
    e = heif_context_get_primary_image_handle(o.context.get(), &handle);
    o.handle.reset(handle);
    if (e.code != heif_error_Ok || !handle) {
        *error = HeifError(label, e, o.source);
        return false;
    }
    o.size = QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    // libheif (1.15) gives the handle the coded size where the item lists
    // it after its rotation or crop; the boxes tell the size it shows.
    heif_item_id primary = 0;
    if (heif_context_get_primary_image_ID(o.context.get(), &primary).code == heif_error_Ok) {
        const qint64 position = device.pos();
        o.layout = HeifItemLayout(device, o.source.start, o.source.size, primary);
        if (o.layout) o.size = o.layout->shown;
        device.seek(position);
    }
    if (o.size.width() <= 0 || o.size.height() <= 0) {
        *error = {Kind::Damaged,
                  QStringLiteral("unreadable %1 data (invalid image size)").arg(label)};
        return false;
    }
    return true;
}

// Whether a file libheif could not open is an AVIF image sequence, which
// libavif reads from its tracks (libheif reads items only, and refuses a
// sequence without a still image for its brands); the device is then back
// at the file's start.
bool SequenceOnly(QIODevice& device, const Opened& o) {
    return device.seek(o.source.start) && IsAvifSequence(device);
}

// `image` (as coded) turned, mirrored and cropped by `steps` in their order.
QImage Transformed(QImage image, const std::vector<HeifStep>& steps) {
    for (const HeifStep& step : steps) {
        switch (step.kind) {
        case HeifStep::Kind::Turn: {
            QTransform turn;
            turn.rotate(-90.0 * step.quarterTurns); // anticlockwise on the screen
            image = image.transformed(turn);
            break;
        }
        case HeifStep::Kind::Mirror:
            image = image.mirrored(!step.upsideDown, step.upsideDown);
            break;
        case HeifStep::Kind::Crop:
            image = image.copy(step.kept);
            break;
        }
    }
    return image;
}

// The primary image's ICC profile, empty when it has none.
QByteArray Profile(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
    const size_t length = heif_image_handle_get_raw_color_profile_size(handle);
    if (length == 0 || length > size_t(kMaxProfileBytes)) return {};
    QByteArray profile(qsizetype(length), Qt::Uninitialized);
    if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
        return {};
    return profile;
}

} // namespace

DecodedImage DecodeHeif(QIODevice& device, const char* label) {
    Opened o;
    DecodeError error;
    if (!Open(device, label, o, &error)) {
        if (SequenceOnly(device, o)) return DecodeAvifSequence(device);
        return Failure(error, o.size);
    }
    const QSize sourceSize = o.size;
    if (!WithinPixelLimit(sourceSize.width(), sourceSize.height()))
        return Failure(TooLargeError(sourceSize.width(), sourceSize.height()), sourceSize);

    // libheif allocates a grid's canvas at the size the grid's own data
    // declares, which a damaged file can make far larger than the image its
    // properties describe: such a grid, or one whose size cannot be read, is
    // refused before anything is decoded.
    heif_item_id primary = 0;
    if (heif_context_get_primary_image_ID(o.context.get(), &primary).code == heif_error_Ok) {
        const qint64 position = device.pos();
        const HeifGrid grid = HeifGridCanvas(device, o.source.start, o.source.size, primary);
        device.seek(position);
        const qint64 declared = qint64(sourceSize.width()) * sourceSize.height();
        if (grid.grid && !grid.canvas)
            return Failure(
                {Kind::Damaged,
                 QStringLiteral("unreadable %1 data (the grid's size cannot be read)").arg(label)},
                sourceSize);
        const std::optional<QSize>& canvas = grid.canvas;
        if (canvas && (!WithinPixelLimit(canvas->width(), canvas->height()) ||
                       qint64(canvas->width()) * canvas->height() > 4 * declared + (1 << 20)))
            return Failure({Kind::Damaged, QStringLiteral("unreadable %1 data (a grid of %2 x %3 "
                                                          "for an image of %4 x %5)")
                                               .arg(QLatin1String(label))
                                               .arg(canvas->width())
                                               .arg(canvas->height())
                                               .arg(sourceSize.width())
                                               .arg(sourceSize.height())},
                           sourceSize);
    }

    UseHevcThreads(o.context.get(), HevcThreads(sourceSize.height()));
    const bool alpha = heif_image_handle_has_alpha_channel(o.handle.get()) != 0;
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (options) options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    // Four samples a pixel whether or not it has alpha: the picture libheif
    // converts into becomes ours in place (see below).
    const heif_chroma chroma = heif_chroma_interleaved_RGBA;
    heif_error e =
        heif_decode_image(o.handle.get(), &decoded, heif_colorspace_RGB, chroma, options.get());
    // libheif (1.15) mirrors no picture of more than 8 bits a sample: such a
    // picture is decoded as coded, and turned, mirrored and cropped here by
    // the same steps.
    const bool ownSteps =
        e.code == heif_error_Unsupported_feature && options && o.layout &&
        std::any_of(o.layout->steps.begin(), o.layout->steps.end(),
                    [](const HeifStep& s) { return s.kind == HeifStep::Kind::Mirror; });
    if (ownSteps) {
        heif_image_release(decoded);
        decoded = nullptr;
        options->ignore_transformations = 1;
        e = heif_decode_image(o.handle.get(), &decoded, heif_colorspace_RGB, chroma, options.get());
    }
    std::unique_ptr<heif_image, ImageRelease> picture(decoded);
    if (o.source.shrank) return Failure(Shrank(label), sourceSize);
    if (e.code != heif_error_Ok || !picture)
        return Failure(HeifError(label, e, o.source), sourceSize);

    int stride = 0;
    uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(picture.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(picture.get(), heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0 || stride < width * 4 || stride % 4 != 0)
        return Failure(
            {Kind::Damaged, QStringLiteral("unreadable %1 data (no picture)").arg(label)},
            sourceSize);
    if (!WithinPixelLimit(width, height)) return Failure(TooLargeError(width, height), sourceSize);

    // Our picture is libheif's, its red and blue swapped in place, and gives
    // it back when it goes: no second copy of the whole picture beside it,
    // which was the decode's largest moment.
    heif_image* held = picture.release();
    QImage image(
        plane, width, height, stride, QImage::Format_ARGB32,
        [](void* p) { heif_image_release(static_cast<heif_image*>(p)); }, held);
    const QRgb opaque = alpha ? 0 : 0xFF000000u;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(plane + qint64(stride) * y);
        for (int x = 0; x < width; ++x) {
            const quint32 rgba = qFromLittleEndian(line[x]); // R, G, B, A in memory
            line[x] =
                (rgba & 0xFF00FF00u) | ((rgba & 0xFFu) << 16) | ((rgba >> 16) & 0xFFu) | opaque;
        }
    }
    if (ownSteps) {
        if (image.size() != o.layout->coded)
            return Failure({Kind::Damaged,
                            QStringLiteral("unreadable %1 data (a picture of %2 x %3 for a coded "
                                           "size of %4 x %5)")
                                .arg(QLatin1String(label))
                                .arg(width)
                                .arg(height)
                                .arg(o.layout->coded.width())
                                .arg(o.layout->coded.height())},
                           sourceSize);
        image = Transformed(std::move(image), o.layout->steps);
    }
    // A premultiplied file comes out as it is stored; rare enough to take
    // the round through straight alpha.
    if (alpha && heif_image_handle_is_premultiplied_alpha(o.handle.get())) {
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        image.convertTo(QImage::Format_ARGB32);
    }
    ConvertToSrgb(image, Profile(o.handle.get()));
    FinishStraightAlpha(image);
    DecodedImage result;
    result.image = std::move(image);
    // The picture as turned and cropped, whatever the boxes said.
    result.sourceSize = result.image.size();
    return result;
}

ImageHeader ReadHeifHeader(QIODevice& device, const char* label) {
    Opened o;
    DecodeError error;
    if (!Open(device, label, o, &error)) {
        if (SequenceOnly(device, o)) return ReadAvifSequenceHeader(device);
        return HeaderFailure(error);
    }
    ImageHeader header;
    header.size = o.size;
    // The coded planes at up to 16 bits a sample and libheif's interleaved
    // copy of them, beside our picture.
    header.decoderBytes = qint64(o.size.width()) * o.size.height() * 10;
    return header;
}

} // namespace pixolt::decode
