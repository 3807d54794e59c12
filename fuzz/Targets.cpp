#include "fuzz/Targets.h"

namespace pixolt::fuzz {

std::span<const Target> Targets() {
    static const Target kTargets[] = {
        {"jpeg", FuzzJpeg, {"jpeg"}},
        {"jpeg_rows", FuzzJpegRows, {"jpeg"}},
        {"png", FuzzPng, {"png", "ico"}},
        {"gif", FuzzGif, {"gif"}},
        {"bmp", FuzzBmp, {"bmp"}},
        {"ico", FuzzIco, {"ico"}},
        {"tiff", FuzzTiff, {"tiff"}},
        {"header", FuzzHeader, {"fuzz/seeds/header"}},
        {"webp", FuzzWebp, {"fuzz/seeds/webp"}},
        {"heif", FuzzHeif, {"fuzz/seeds/heif"}},
        {"avif", FuzzAvif, {"fuzz/seeds/avif"}},
        {"jxl", FuzzJxl, {"fuzz/seeds/jxl"}},
        {"online", FuzzOnline, {"fuzz/seeds/online"}},
        {"settings", FuzzSettings, {"fuzz/seeds/settings"}},
        {"photo_info", FuzzPhotoInfo, {"fuzz/seeds/photo_info"}},
    };
    return kTargets;
}

} // namespace pixolt::fuzz
