#pragma once

// libjpeg glue shared by the JPEG decoder and encoder. Internal to imaging/.
//
// libjpeg reports a fatal error by calling error_exit, whose default ends the
// process. Ours jumps back with longjmp to the setjmp of the step that is
// running. A longjmp must not pass over a C++ object with a destructor, so
// every step that calls libjpeg is a function of its own whose locals are all
// plain data, and the pictures and buffers live in its caller.

#include "imaging/DecodeError.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio> // jpeglib.h needs size_t and FILE declared first

#include <jpeglib.h>

class QIODevice;

namespace pixolt::jpeg {

struct ErrorManager {
    jpeg_error_mgr pub; // first, so that cinfo->err leads back here
    std::jmp_buf jump;
    char message[2 * JMSG_LENGTH_MAX];
    DecodeErrorKind kind; // of the decoder's failure, beside the message
    // The source ran out of data and libjpeg went on with a made-up end
    // marker. Harmless when only the end marker was missing; when the
    // entropy decoder then needs more bits, the picture is cut off and the
    // error manager stops with "truncated JPEG data".
    bool endOfData;
};

// Points cinfo->err at `errors` (which must outlive the libjpeg object)
// before the object is created.
void UseErrorManager(jpeg_common_struct* cinfo, ErrorManager* errors);

// Stops the running step with a message of our own; never returns. The data
// is damaged, or cut off when the source had already run out.
[[noreturn]] void Fail(jpeg_common_struct* cinfo, const char* message);

// A data source that reads from a QIODevice, allocated in the libjpeg object's
// own memory pool. Call after jpeg_create_decompress.
void UseDeviceSource(j_decompress_ptr cinfo, QIODevice* device);

// A destination that writes to a QIODevice, likewise. A failed write stops
// the running step with an error.
void UseDeviceDestination(j_compress_ptr cinfo, QIODevice* device);

} // namespace pixolt::jpeg
