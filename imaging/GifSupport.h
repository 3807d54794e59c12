#pragma once

// What the GIF reader of the first frame and the animation reader share:
// giflib's handle, its error codes as decode errors, the screen's checks.

#include "imaging/DecodeError.h"

#include <gif_lib.h>

#include <memory>
#include <optional>

namespace pixolt::gif {

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// giflib's code as a decode error: data that ends early (our readers give
// less only at the end of the data) is truncated, else damaged or no memory.
DecodeError GifError(int code);

// Why the logical screen cannot be decoded (no pixels, beyond the pixel
// limit), or nothing.
std::optional<DecodeError> ScreenError(const GifFileType& gif);

} // namespace pixolt::gif
