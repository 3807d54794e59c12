#pragma once

// libpng glue shared by the PNG decoder and encoder. Internal to imaging/.
//
// libpng reports errors through a callback that must not return; ours keeps
// the message and jumps back to the setjmp of the running step. As with
// JPEG, each step is a function of its own with plain-data locals, so no C++
// destructor is ever skipped.

#include "imaging/DecodeError.h"

#include <png.h>

class QIODevice;

namespace pixolt::libpng {

struct Job {
    png_structp png;
    png_infop info;
    QIODevice* device;
    const char* context; // put before libpng's own messages, or null
    char message[256];
    DecodeErrorKind kind; // of a reader's failure, beside the message
};

// libpng tells its errors apart only by their words: running out of memory
// and its own size bounds from the rest, which break the format's rules.
[[noreturn]] void OnError(png_structp png, png_const_charp text);
// Warnings are dropped.
void OnWarning(png_structp png, png_const_charp text);

} // namespace pixolt::libpng
