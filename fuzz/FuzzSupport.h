#pragma once

// What the image fuzz targets share: one input handed to a decoder of the
// format table as an in-memory device.

#include <cstddef>
#include <cstdint>

namespace pixolt::fuzz {

// Runs the format's decoder on the input twice, at full size and for a small
// target (a JPEG then takes its shrink-on-load path), and its header reader.
void DecodeAs(const char* formatName, const std::uint8_t* data, std::size_t size);

// Reads every row of the format's row stream but the last, which is left to
// the reading of the rest that ends a conversion, then the whole picture of
// a second stream.
void StreamAs(const char* formatName, const std::uint8_t* data, std::size_t size);

// Makes the one application object Qt's settings, text codecs and pictures
// expect: a graphical one, on the offscreen platform.
void EnsureApplication();

} // namespace pixolt::fuzz
