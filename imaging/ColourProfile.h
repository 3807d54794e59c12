#pragma once

// Colour management for sources that carry an ICC profile: their pixels are
// brought into sRGB right after decoding, before anything else touches them,
// so that every later step (and every output, which carries no profile)
// works in the one colour space the screen and the web assume.

#include <QByteArrayView>
#include <QImage>

#include <memory>

namespace pixolt {

// Profiles longer than this are ignored: real ones are a few kilobytes, the
// largest CMYK press profiles about two megabytes.
inline constexpr qsizetype kMaxProfileBytes = 4 * 1024 * 1024;

// How the samples handed to a conversion are laid out, four bytes a pixel.
enum class ColourSamples {
    Rgb,          // QImage's 32-bit pixels (B, G, R, A in memory on little-endian machines)
    Cmyk,         // C, M, Y, K ink amounts, 0 meaning no ink
    InvertedCmyk, // the same as Adobe's programs write it: 255 meaning no ink
};

// A conversion from one profile's colour space to sRGB. Shared by every
// picture with the same profile, and safe to use from several threads.
class ColourConversion {
public:
    ColourConversion(void* transform, ColourSamples samples);
    ~ColourConversion();
    ColourConversion(const ColourConversion&) = delete;
    ColourConversion& operator=(const ColourConversion&) = delete;

    // Converts `width` pixels of `row` in place into QImage's 32-bit layout:
    // RGB keeps its alpha bytes (straight alpha, or 0xFF for RGB32), CMYK
    // comes out opaque.
    void ConvertRow(uchar* row, int width) const;
    // Converts a whole picture of Format_RGB32, Format_ARGB32 or
    // Format_ARGB32_Premultiplied in place; the format stays.
    void Convert(QImage& image) const;

private:
    void* transform_; // the lcms2 transform
    ColourSamples samples_;
};

// The conversion for pictures tagged with `profile`, or null when the
// picture is to be taken as it is: no profile, one that gives sRGB's values
// back (any of the many sRGB profiles), one that cannot be read, is too long
// or does not fit `samples`. A broken profile never stops a picture.
// Conversions are kept by profile, since building one takes far longer than
// converting a photo's rows, and a camera puts the same profile in each of
// its photos.
std::shared_ptr<const ColourConversion>
ConversionToSrgb(QByteArrayView profile, ColourSamples samples = ColourSamples::Rgb);

// Brings `image` (Format_RGB32, Format_ARGB32 or Format_ARGB32_Premultiplied)
// from the colour space of `profile` into sRGB in place. False, with the
// pixels untouched, when there was nothing to convert.
bool ConvertToSrgb(QImage& image, QByteArrayView profile);

} // namespace pixolt
