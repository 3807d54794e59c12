#include "fuzz/Targets.h"

namespace pixolt::fuzz {

std::span<const Target> Targets() {
    static const Target kTargets[] = {
        {"jpeg", FuzzJpeg},
        {"jpeg_rows", FuzzJpegRows},
        {"png", FuzzPng},
        {"gif", FuzzGif},
        {"bmp", FuzzBmp},
        {"ico", FuzzIco},
        {"tiff", FuzzTiff},
        {"header", FuzzHeader},
        {"webp", FuzzWebp},
        {"heif", FuzzHeif},
        {"avif", FuzzAvif},
        {"jxl", FuzzJxl},
        {"online", FuzzOnline},
        {"settings", FuzzSettings},
        {"photo_info", FuzzPhotoInfo},
    };
    return kTargets;
}

} // namespace pixolt::fuzz
