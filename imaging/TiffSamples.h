#pragma once

// A TIFF page read as its own samples rather than through libtiff's RGBA
// interface, which takes 1, 2, 4, 8 and 16-bit integers only and turns CMYK
// into RGB by the plain ink formula: here any integer width up to 32 bits,
// 16, 32 and 64-bit floating point, and CMYK through the page's profile.
// Greyscale, RGB and CMYK pages, strips or tiles, one plane or one a sample,
// any compression libtiff decodes. Internal to imaging/.

#include <tiffio.h>

#include <QImage>
#include <QString>

namespace pixolt {
class ColourConversion;
}

namespace pixolt::tiff {

// How the page's samples are laid out, from its tags.
struct SampleLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;   // a sample
    uint16_t format = 0; // SAMPLEFORMAT_*
    uint16_t samples = 0;
    bool planar = false; // one plane a sample
    bool tiled = false;
    int colours = 0; // 1 grey, 3 RGB, 4 CMYK
    bool cmyk = false;
    bool inverted = false; // grey 0 is white
    int alpha = -1;        // the sample that holds alpha, -1 for none
    bool premultiplied = false;
    // The values that stand for no light (or no ink) and full, for floating
    // point samples.
    double low = 0.0;
    double high = 1.0;

    bool operator==(const SampleLayout&) const = default;
};

// The layout of the current page, or false with the reason in `why` when it
// is one this reader does not take (a palette, YCbCr, Lab, another ink set,
// signed or floating point widths other than those above).
bool DescribeSamples(TIFF* tif, SampleLayout* layout, QString* why);

// Reads the page into `image` (Format_ARGB32 of the page's size): straight
// alpha, opaque where the page has none. A CMYK page goes through `cmyk`
// when given, else through the plain ink formula. False when libtiff could
// not decode a strip or tile (its reason is in the handle's error), or when
// the memory for one was not there (`noMemory` set).
bool ReadSamples(TIFF* tif, const SampleLayout& layout, const ColourConversion* cmyk, QImage& image,
                 bool* noMemory);

} // namespace pixolt::tiff
