#include "imaging/AvifSequence.h"

#include "imaging/ColourProfile.h"
#include "imaging/DecodeSupport.h"

#include <QIODevice>
#include <QtEndian>

#include <avif/avif.h>

#include <algorithm>
#include <memory>

namespace pixolt::decode {

namespace {

// libavif reads through this: every read goes to the device, into a buffer
// that lives until the next read (libavif copies what it keeps).
struct DeviceIo {
    avifIO io{}; // first, so that libavif's avifIO* leads back here
    QIODevice* device = nullptr;
    qint64 start = 0;
    qint64 size = 0;
    QByteArray buffer;
    bool shrank = false; // a read found less than the file held when opened
};

avifResult Read(avifIO* io, uint32_t readFlags, uint64_t offset, size_t size, avifROData* out) {
    auto* d = reinterpret_cast<DeviceIo*>(io);
    if (readFlags != 0 || offset > quint64(d->size)) return AVIF_RESULT_IO_ERROR;
    // What lies past the end is not there: libavif takes a shorter answer
    // for a file that ends.
    const qint64 wanted = qint64(std::min<quint64>(size, quint64(d->size) - offset));
    d->buffer.resize(qsizetype(wanted));
    if (!d->device->seek(d->start + qint64(offset))) return AVIF_RESULT_IO_ERROR;
    const qint64 got = ReadFully(*d->device, d->buffer.data(), wanted);
    if (got < wanted) d->shrank = true;
    out->data = reinterpret_cast<const uint8_t*>(d->buffer.constData());
    out->size = size_t(std::max<qint64>(got, 0));
    return AVIF_RESULT_OK;
}

struct DecoderFree {
    void operator()(avifDecoder* d) const { avifDecoderDestroy(d); }
};

DecodeErrorKind KindOf(avifResult result) {
    switch (result) {
    case AVIF_RESULT_TRUNCATED_DATA:
        return Kind::Truncated;
    case AVIF_RESULT_OUT_OF_MEMORY:
        return Kind::NoMemory;
    case AVIF_RESULT_NO_CODEC_AVAILABLE:
    case AVIF_RESULT_NOT_IMPLEMENTED:
        return Kind::Unsupported;
    default:
        return Kind::Damaged;
    }
}

DecodeError AvifError(avifResult result, const DeviceIo& io) {
    if (io.shrank)
        return {Kind::Truncated,
                QStringLiteral("truncated AVIF data (the file became shorter while it was read)")};
    return {KindOf(result), QStringLiteral("unreadable AVIF sequence (%1)")
                                .arg(QString::fromUtf8(avifResultToString(result)))};
}

// The decoder on the device, its boxes parsed: the sequence's size known,
// no frame decoded.
struct Opened {
    DeviceIo io;
    std::unique_ptr<avifDecoder, DecoderFree> decoder;
};

bool Open(QIODevice& device, Opened& o, DecodeError* error) {
    o.io.device = &device;
    o.io.start = device.pos();
    o.io.size = device.size() - o.io.start;
    o.io.io.read = Read;
    o.io.io.sizeHint = quint64(std::max<qint64>(o.io.size, 0));
    o.io.io.persistent = AVIF_FALSE;
    o.decoder.reset(avifDecoderCreate());
    if (!o.decoder) {
        *error = {Kind::NoMemory, QStringLiteral("not enough memory")};
        return false;
    }
    o.decoder->maxThreads = 1; // the engine runs a picture on each of its threads
    o.decoder->ignoreExif = AVIF_TRUE;
    o.decoder->ignoreXMP = AVIF_TRUE;
    o.decoder->requestedSource = AVIF_DECODER_SOURCE_TRACKS;
    // The io is ours: without a destroy function libavif leaves it alone.
    avifDecoderSetIO(o.decoder.get(), &o.io.io);
    const avifResult result = avifDecoderParse(o.decoder.get());
    if (result != AVIF_RESULT_OK) {
        *error = AvifError(result, o.io);
        return false;
    }
    const avifImage* image = o.decoder->image;
    if (!image || image->width == 0 || image->height == 0) {
        *error = {Kind::Damaged, QStringLiteral("unreadable AVIF sequence (invalid image size)")};
        return false;
    }
    return true;
}

} // namespace

bool IsAvifSequence(QIODevice& device) {
    // The first box is 'ftyp': its major brand, a version, then the
    // compatible brands to the box's end.
    const QByteArray head = device.peek(256);
    if (head.size() < 16 || head.mid(4, 4) != "ftyp") return false;
    const qsizetype size =
        std::min<qsizetype>(qFromBigEndian<quint32>(head.constData()), head.size());
    if (head.mid(8, 4) == "avis") return true;
    for (qsizetype at = 16; at + 4 <= size; at += 4)
        if (head.mid(at, 4) == "avis") return true;
    return false;
}

DecodedImage DecodeAvifSequence(QIODevice& device) {
    Opened o;
    DecodeError error;
    if (!Open(device, o, &error)) return Failure(error);
    avifDecoder* decoder = o.decoder.get();
    const QSize sourceSize(int(decoder->image->width), int(decoder->image->height));
    if (!WithinPixelLimit(sourceSize.width(), sourceSize.height()))
        return Failure(TooLargeError(sourceSize.width(), sourceSize.height()), sourceSize);
    const avifResult next = avifDecoderNextImage(decoder);
    if (next != AVIF_RESULT_OK) return Failure(AvifError(next, o.io), sourceSize);
    const avifImage* frame = decoder->image;
    if (int(frame->width) != sourceSize.width() || int(frame->height) != sourceSize.height())
        return Failure({Kind::Damaged, QStringLiteral("unreadable AVIF sequence (a first frame of "
                                                      "another size)")},
                       sourceSize);

    QImage image =
        AllocateImage(sourceSize.width(), sourceSize.height(), QImage::Format_ARGB32, &error);
    if (image.isNull()) return Failure(error, sourceSize);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, frame);
    // QImage's 32-bit pixels are B, G, R, A in memory on little-endian
    // machines and A, R, G, B on big-endian ones.
    rgb.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_ARGB;
    rgb.depth = 8;
    rgb.pixels = image.bits();
    rgb.rowBytes = uint32_t(image.bytesPerLine());
    // As stored: a premultiplied sequence comes out premultiplied.
    rgb.alphaPremultiplied = frame->alphaPremultiplied;
    const avifResult converted = avifImageYUVToRGB(frame, &rgb);
    if (converted != AVIF_RESULT_OK) return Failure(AvifError(converted, o.io), sourceSize);
    if (frame->alphaPremultiplied) {
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        image.convertTo(QImage::Format_ARGB32);
    }
    if (frame->icc.size > 0 && frame->icc.size <= size_t(kMaxProfileBytes))
        ConvertToSrgb(image, QByteArrayView(reinterpret_cast<const char*>(frame->icc.data),
                                            qsizetype(frame->icc.size)));
    FinishStraightAlpha(image);
    DecodedImage result;
    result.image = std::move(image);
    result.sourceSize = sourceSize;
    return result;
}

ImageHeader ReadAvifSequenceHeader(QIODevice& device) {
    Opened o;
    DecodeError error;
    if (!Open(device, o, &error)) return HeaderFailure(error);
    ImageHeader header;
    header.size = QSize(int(o.decoder->image->width), int(o.decoder->image->height));
    // The coded planes at up to 16 bits a sample and the decoder's own frame
    // buffers, beside our picture.
    header.decoderBytes = qint64(header.size.width()) * header.size.height() * 10;
    return header;
}

} // namespace pixolt::decode
