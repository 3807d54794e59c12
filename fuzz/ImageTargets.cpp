// The decoder targets: each hands the input to one format's decoder, header
// reader or row stream, whatever its first bytes say, so that the fuzzer
// need not keep a format's signature intact to reach the decoder's depths.

#include "fuzz/FuzzSupport.h"
#include "fuzz/Targets.h"

#include "imaging/Decode.h"
#include "imaging/DecodeSupport.h"

#include <QBuffer>

#include <cstdlib>

namespace pixolt::fuzz {

namespace {

// The preview's decoder: a 1 x 1 frame takes the 1/8 road (the DC scans alone
// of a progressive file), a 16 x 16 one a larger scale for small inputs.
void PreviewJpeg(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QSize cover : {QSize(1, 1), QSize(16, 16)}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const DecodedImage decoded = decode::DecodeJpegPreview(buffer, cover);
        // A picture, or a kind and a reason.
        const bool failed = decoded.error.failed();
        if (decoded.ok() == failed || failed == decoded.error.detail.isEmpty()) std::abort();
    }
}

} // namespace

int FuzzJpeg(const std::uint8_t* data, std::size_t size) {
    DecodeAs("jpeg", data, size);
    PreviewJpeg(data, size);
    return 0;
}

int FuzzJpegRows(const std::uint8_t* data, std::size_t size) {
    StreamAs("jpeg", data, size);
    return 0;
}

// The whole decode and the row stream the batch run takes instead: both
// read the same chunks, so one corpus serves them.
int FuzzPng(const std::uint8_t* data, std::size_t size) {
    DecodeAs("png", data, size);
    StreamAs("png", data, size);
    return 0;
}

int FuzzGif(const std::uint8_t* data, std::size_t size) {
    DecodeAs("gif", data, size);
    return 0;
}

int FuzzBmp(const std::uint8_t* data, std::size_t size) {
    DecodeAs("bmp", data, size);
    return 0;
}

int FuzzIco(const std::uint8_t* data, std::size_t size) {
    DecodeAs("ico", data, size);
    return 0;
}

int FuzzTiff(const std::uint8_t* data, std::size_t size) {
    DecodeAs("tiff", data, size);
    return 0;
}

int FuzzWebp(const std::uint8_t* data, std::size_t size) {
    DecodeAs("webp", data, size);
    return 0;
}

int FuzzHeif(const std::uint8_t* data, std::size_t size) {
    DecodeAs("heif", data, size);
    return 0;
}

int FuzzAvif(const std::uint8_t* data, std::size_t size) {
    DecodeAs("avif", data, size);
    return 0;
}

int FuzzJxl(const std::uint8_t* data, std::size_t size) {
    DecodeAs("jxl", data, size);
    return 0;
}

// The header-only path the image list takes for every file it adds: the
// format by content, then its header, and the memory the decode would need.
int FuzzHeader(const std::uint8_t* data, std::size_t size) {
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    buffer.open(QIODevice::ReadOnly);
    const ImageHeader header = ReadImageHeader(buffer);
    if (header.ok()) {
        DecodedSize(header, QSize(100, 100));
        DecodeMemoryEstimate(header, QSize(100, 100));
    }
    return 0;
}

} // namespace pixolt::fuzz
