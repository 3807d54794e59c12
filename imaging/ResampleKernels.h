#pragma once

// The inner loops of the resampler, in fixed point. Weights carry
// kWeightBits fractional bits (each window's weights add up to exactly
// 1 << kWeightBits, so flat areas stay flat), the rows between the two
// passes are 16-bit with kMidBits fractional bits. All sums are exact integer
// sums, so every kernel set gives the same bytes.

#include <cstddef>
#include <cstdint>

namespace pixolt::resample {

constexpr int kWeightBits = 14;
constexpr int kMidBits = 6;

// Pass 1 sums come down to kMidBits, pass 2 sums to whole values, rounded.
constexpr int kRowShift = kWeightBits - kMidBits;
constexpr int32_t kRowRound = 1 << (kRowShift - 1);
constexpr int kLineShift = kWeightBits + kMidBits;
constexpr int32_t kLineRound = 1 << (kLineShift - 1);

// Horizontal taps are taken four at a time; a group of four taps a b c d is
// stored as sixteen weights, a b a b a b a b c d c d c d c d (the pairs a
// pixel's channels are multiplied with), missing taps as zeros.
constexpr int kTapGroup = 4;
constexpr int kGroupWeights = 16;

// Vertical lines are worked through this many values at a time.
constexpr size_t kLineChunk = 32;

// Plain C++, and on x86-64 the SSE2 (every such processor) and AVX2 sets.
enum class Kernels { Generic, Sse2, Avx2 };

// The fastest set this processor can run, and whether it can run `kernels`.
Kernels BestKernels();
bool CanRun(Kernels kernels);

// The horizontal taps of one row: destination pixel k reads groups[k] groups
// of four pixels of the row from pixel start[k] on, with the weights from
// weights + offset[k]. Each group reads four whole pixels, also past the end
// of a window whose count is not a multiple of four.
struct RowTaps {
    const int* start = nullptr;
    const int* groups = nullptr;
    const size_t* offset = nullptr;
    const int16_t* weights = nullptr;
    int pixels = 0;
};

// Pass 1: `row` as 32-bit pixels (four channels) into `out`, four 16-bit
// values a destination pixel (saturated).
void FilterRow(Kernels kernels, const uint8_t* row, const RowTaps& taps, int16_t* out);

// Pass 2: out[i] = the weighted sum of rows[t][i], rounded and clamped to a
// byte, each colour then clamped to its pixel's alpha so that the pixel stays
// a valid premultiplied one; for an `opaque` picture the alpha is set to 255
// instead (what its source held there does not count). `count` is even (a
// padding tap has weight 0) and n a multiple of kLineChunk.
void FilterLine(Kernels kernels, const int16_t* const* rows, const int16_t* weights, int count,
                size_t n, bool opaque, uint8_t* out);

// Pass 2 one row at a time, for windows too tall to keep their rows: acc[i] +=
// w * row[i], and the accumulated line finished as FilterLine finishes it.
void AddRow(int32_t* acc, const int16_t* row, int16_t w, size_t n);
void FinishLine(const int32_t* acc, size_t n, bool opaque, uint8_t* out);

// Fixed-point weights from `count` normalised ones, adding up to exactly
// 1 << kWeightBits (the rounding remainder goes to the largest weight).
void FixWeights(const float* weights, int count, int16_t* out);

} // namespace pixolt::resample
