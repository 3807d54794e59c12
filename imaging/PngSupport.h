#pragma once

// libpng glue shared by the PNG decoder and encoder. Internal to imaging/.
//
// libpng reports errors through a callback that must not return; ours keeps
// the message and jumps back to the setjmp of the running step. As with
// JPEG, each step is a function of its own with plain-data locals, so no C++
// destructor is ever skipped.

#include <png.h>

class QIODevice;

namespace pixolt::libpng {

struct Job {
    png_structp png;
    png_infop info;
    QIODevice* device;
    const char* context; // put before libpng's own messages, or null
    char message[256];
};

[[noreturn]] void OnError(png_structp png, png_const_charp text);
// Warnings are dropped.
void OnWarning(png_structp png, png_const_charp text);

} // namespace pixolt::libpng
