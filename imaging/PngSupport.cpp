#include "imaging/PngSupport.h"

#include <cstdio>
#include <cstring>

namespace pixolt::libpng {

namespace {

DecodeErrorKind KindOf(png_const_charp text) {
    if (std::strstr(text, "memory") || std::strstr(text, "Memory"))
        return DecodeErrorKind::NoMemory;
    if (std::strstr(text, "exceeds user limit")) return DecodeErrorKind::TooLarge;
    return DecodeErrorKind::Damaged;
}

} // namespace

void OnError(png_structp png, png_const_charp text) {
    auto* job = static_cast<Job*>(png_get_error_ptr(png));
    job->kind = KindOf(text);
    if (job->context)
        std::snprintf(job->message, sizeof job->message, "%s (%s)", job->context, text);
    else
        std::snprintf(job->message, sizeof job->message, "%s", text);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

} // namespace pixolt::libpng
