#pragma once

#include <QtGlobal>

namespace pixolt {

// zlib level of the PNG encoder when nobody chooses one.
inline constexpr int kDefaultPngLevel = 6;

// What the encoders are told beyond the picture, built from the settings:
// the JPEG quality (1 to 100), the TIFF compression choice (0 LZW, 1 CCITT3,
// 2 CCITT4, 3 RLE, 4 none) and the PNG zlib level (0 stores without
// compression; 1 to 9 compress, and with the run-length strategy the PNG
// encoder uses they give the same file).
//
// An output may also be held to a size in bytes: for the formats with a
// quality (JPEG, WebP, AVIF) the quality is searched downward from
// `jpegQuality` for the highest one that fits; any output larger than the
// limit is still written, and reported as over it. With `keepIfSmaller` an
// output in its source's own format and size is the source's own bytes where
// those are fewer.
struct EncoderSettings {
    int jpegQuality = 80;
    int tiffCompression = 4;
    int pngCompressionLevel = kDefaultPngLevel;
    qint64 maxBytes = 0; // 0: no limit
    bool keepIfSmaller = false;

    bool operator==(const EncoderSettings&) const = default;

    // The settings read again during a run: everything is taken over but a
    // TIFF choice outside 0 to 4, where the choice held so far stays.
    void TakeOver(const EncoderSettings& fresh) {
        const int held = tiffCompression;
        *this = fresh;
        if (fresh.tiffCompression < 0 || fresh.tiffCompression > 4) tiffCompression = held;
    }
};

} // namespace pixolt
