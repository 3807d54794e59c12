#pragma once

// The fuzz targets: each takes one input as libFuzzer hands it and feeds it
// to one entry point that reads outside data. The same functions run under
// libFuzzer (LibFuzzerMain.cpp, clang build) and over their seed folders in
// the sanitizer build (SeedRun.cpp), so a crash found by one replays in the
// other.

#include <cstddef>
#include <cstdint>
#include <span>

namespace pixolt::fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// The seed folders of each target are listed with it in fuzz/CMakeLists.txt,
// which the fuzz build and bench/fuzz.sh read.
struct Target {
    const char* name;
    Entry entry;
};

int FuzzJpeg(const std::uint8_t* data, std::size_t size);
int FuzzJpegRows(const std::uint8_t* data, std::size_t size);
int FuzzPng(const std::uint8_t* data, std::size_t size);
int FuzzGif(const std::uint8_t* data, std::size_t size);
int FuzzBmp(const std::uint8_t* data, std::size_t size);
int FuzzIco(const std::uint8_t* data, std::size_t size);
int FuzzTiff(const std::uint8_t* data, std::size_t size);
int FuzzHeader(const std::uint8_t* data, std::size_t size);
int FuzzWebp(const std::uint8_t* data, std::size_t size);
int FuzzHeif(const std::uint8_t* data, std::size_t size);
int FuzzAvif(const std::uint8_t* data, std::size_t size);
int FuzzJxl(const std::uint8_t* data, std::size_t size);
int FuzzOnline(const std::uint8_t* data, std::size_t size);
int FuzzSettings(const std::uint8_t* data, std::size_t size);
int FuzzPhotoInfo(const std::uint8_t* data, std::size_t size);

std::span<const Target> Targets();

} // namespace pixolt::fuzz
