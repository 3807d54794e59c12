#include "imaging/PngSupport.h"

#include <cstdio>

namespace pixolt::libpng {

void OnError(png_structp png, png_const_charp text) {
    auto* job = static_cast<Job*>(png_get_error_ptr(png));
    if (job->context)
        std::snprintf(job->message, sizeof job->message, "%s (%s)", job->context, text);
    else
        std::snprintf(job->message, sizeof job->message, "%s", text);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

} // namespace pixolt::libpng
