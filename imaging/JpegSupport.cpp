#include "imaging/JpegSupport.h"

#include <QIODevice>

#include <cstring>

#include <jerror.h>

namespace pixolt::jpeg {

namespace {

ErrorManager* Errors(j_common_ptr cinfo) {
    return reinterpret_cast<ErrorManager*>(cinfo->err);
}

// What a decoder's error says of the file. Once the data ran out every error
// is the cut's doing (the made-up end marker stands where data should be).
DecodeErrorKind KindOf(const ErrorManager& errors, int code) {
    if (errors.endOfData) return DecodeErrorKind::Truncated;
    switch (code) {
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
        return DecodeErrorKind::Truncated;
    case JERR_FILE_READ:
        return DecodeErrorKind::CannotRead;
    case JERR_OUT_OF_MEMORY:
        return DecodeErrorKind::NoMemory;
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
    case JERR_NO_BACKING_STORE: // the memory bound set on libjpeg
        return DecodeErrorKind::TooLarge;
    case JERR_ARITH_NOTIMPL:
    case JERR_BAD_PRECISION: // 12-bit samples
    case JERR_CCIR601_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_EMPTY_IMAGE: // a height given by a DNL marker
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED: // lossless and hierarchical processes
        return DecodeErrorKind::Unsupported;
    default:
        return DecodeErrorKind::Damaged;
    }
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    ErrorManager* errors = Errors(cinfo);
    errors->kind = KindOf(*errors, cinfo->err->msg_code);
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    std::snprintf(errors->message, sizeof errors->message,
                  cinfo->is_decompressor ? "unreadable JPEG data (%s)" : "JPEG encoder failed (%s)",
                  text);
    std::longjmp(errors->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return; // trace messages
    ErrorManager* errors = Errors(cinfo);
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF)
        errors->endOfData = true;
    else if (code == JWRN_HIT_MARKER && errors->endOfData)
        Fail(cinfo, "truncated JPEG data");
    // Other warnings (corrupt but decodable data) let the decoding go on, as
    // every common viewer does.
}

void OutputMessage(j_common_ptr) {}

constexpr size_t kSourceBufferSize = 64 * 1024;

struct DeviceSource {
    jpeg_source_mgr pub; // first, so that cinfo->src leads back here
    QIODevice* device;
    bool startOfFile;
    JOCTET* buffer;
};

void InitSource(j_decompress_ptr cinfo) {
    reinterpret_cast<DeviceSource*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<DeviceSource*>(cinfo->src);
    qint64 n = src->device->read(reinterpret_cast<char*>(src->buffer), kSourceBufferSize);
    if (n <= 0) {
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A made-up end marker, as libjpeg's own sources insert.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(n);
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<DeviceSource*>(cinfo->src);
    if (count <= 0) return;
    const auto wanted = static_cast<size_t>(count);
    if (wanted <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += wanted;
        src->pub.bytes_in_buffer -= wanted;
        return;
    }
    // Skip the rest of the buffer and past it in the device, so that large
    // metadata segments are never read.
    const qint64 beyond = static_cast<qint64>(wanted - src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
    QIODevice* device = src->device;
    if (!device->isSequential() && device->pos() + beyond <= device->size()) {
        device->seek(device->pos() + beyond);
    } else {
        device->seek(device->size()); // the next fill reports the end of data
    }
}

void TermSource(j_decompress_ptr) {}

constexpr size_t kDestinationBufferSize = 64 * 1024;

struct DeviceDestination {
    jpeg_destination_mgr pub; // first, so that cinfo->dest leads back here
    QIODevice* device;
    JOCTET* buffer;
};

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<DeviceDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kDestinationBufferSize;
}

void WriteOut(j_compress_ptr cinfo, size_t count) {
    auto* dest = reinterpret_cast<DeviceDestination*>(cinfo->dest);
    const auto n = static_cast<qint64>(count);
    if (dest->device->write(reinterpret_cast<const char*>(dest->buffer), n) != n)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    WriteOut(cinfo, kDestinationBufferSize);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    WriteOut(cinfo, kDestinationBufferSize - cinfo->dest->free_in_buffer);
}

} // namespace

void UseErrorManager(jpeg_common_struct* cinfo, ErrorManager* errors) {
    cinfo->err = jpeg_std_error(&errors->pub);
    errors->pub.error_exit = ErrorExit;
    errors->pub.emit_message = EmitMessage;
    errors->pub.output_message = OutputMessage;
    errors->message[0] = '\0';
    errors->kind = DecodeErrorKind::None;
    errors->endOfData = false;
}

void Fail(jpeg_common_struct* cinfo, const char* message) {
    ErrorManager* errors = Errors(cinfo);
    errors->kind = errors->endOfData ? DecodeErrorKind::Truncated : DecodeErrorKind::Damaged;
    std::strncpy(errors->message, message, sizeof errors->message - 1);
    errors->message[sizeof errors->message - 1] = '\0';
    std::longjmp(errors->jump, 1);
}

void UseDeviceSource(j_decompress_ptr cinfo, QIODevice* device) {
    auto* src = static_cast<DeviceSource*>(cinfo->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(DeviceSource)));
    src->buffer = static_cast<JOCTET*>(cinfo->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceBufferSize));
    src->device = device;
    src->startOfFile = true;
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    cinfo->src = &src->pub;
}

void UseDeviceDestination(j_compress_ptr cinfo, QIODevice* device) {
    auto* dest = static_cast<DeviceDestination*>(cinfo->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(DeviceDestination)));
    dest->buffer = static_cast<JOCTET*>(cinfo->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kDestinationBufferSize));
    dest->device = device;
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutputBuffer;
    dest->pub.term_destination = TermDestination;
    cinfo->dest = &dest->pub;
}

} // namespace pixolt::jpeg
