/*
 * Computes the resampler's two weighted-sum passes in portable C++, and hands a call to the SSE2
 * or AVX2 set when that is compiled in and asked for. FixWeights makes the integer weights,
 * FilterRow turns source bytes into 16-bit rows, and FilterLine turns those rows into bytes.
 * AddRow calls followed by one FinishLine do the same as FilterLine, provided the caller zeroes
 * the accumulator first. Both routes end in LineByte and SettleAlpha, so they round and clamp
 * alike.
 */
#include "imaging/ResampleKernels.h"

#include "imaging/ResampleKernelsX86.h"
#include "imaging/VectorClones.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace pixolt::resample {

namespace {

// The byte of the alpha channel inside a 32-bit pixel as it lies in memory
// (the pixel is 0xAARRGGBB as a native integer).
constexpr int kAlphaByte = (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) ? 3 : 0;

int16_t Saturate16(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// The clamp is needed because negative weights can push a sum below 0 or above 255. A flat 200
// lies in the rows as 200 * 64 = 12800; times 16384 that is 209715200, which shifts back to 200.
uint8_t LineByte(int32_t sum) {
    return uint8_t(std::clamp<int32_t>((sum + kLineRound) >> kLineShift, 0, 255));
}

// Colours above their pixel's alpha come down to it; an opaque picture's
// alpha (made of whatever its source held there) becomes 255.
void SettleAlpha(uint8_t* out, size_t n, bool opaque) {
    for (size_t i = 0; i < n; i += 4) {
        if (opaque) {
            out[i + kAlphaByte] = 255;
            continue;
        }
        const uint8_t a = out[i + kAlphaByte];
        // Runs over the alpha byte too, which its own value leaves unchanged.
        for (size_t c = 0; c < 4; ++c)
            out[i + c] = std::min(out[i + c], a);
    }
}

void FilterRowGeneric(const uint8_t* row, const RowTaps& taps, int16_t* out) {
    for (int k = 0; k < taps.pixels; ++k) {
        const uint8_t* p = row + 4 * size_t(taps.start[k]);
        const int16_t* w = taps.weights + taps.offset[k];
        int32_t sum[4] = {0, 0, 0, 0};
        for (int g = 0; g < taps.groups[k]; ++g) {
            const int16_t* wg = w + kGroupWeights * g;
            const uint8_t* pg = p + 4 * kTapGroup * g;
            // Each pair of weights is stored four times over, so the first copy of each gives the
            // four taps.
            const int16_t tap[kTapGroup] = {wg[0], wg[1], wg[8], wg[9]};
            for (int j = 0; j < kTapGroup; ++j) {
                for (int c = 0; c < 4; ++c)
                    sum[c] += int32_t(tap[j]) * pg[4 * j + c];
            }
        }
        // A full 255 becomes 255 * 64 = 16320, about half the 16-bit range, which leaves room for
        // overshoot.
        for (int c = 0; c < 4; ++c)
            out[4 * k + c] = Saturate16((sum[c] + kRowRound) >> kRowShift);
    }
}

void FilterLineGeneric(const int16_t* const* rows, const int16_t* weights, int count, size_t n,
                       bool opaque, uint8_t* out) {
    int32_t sums[kLineChunk];
    for (size_t b = 0; b < n; b += kLineChunk) {
        for (size_t i = 0; i < kLineChunk; ++i)
            sums[i] = 0;
        for (int t = 0; t < count; ++t) {
            const int32_t w = weights[t];
            const int16_t* r = rows[t] + b;
            for (size_t i = 0; i < kLineChunk; ++i)
                sums[i] += w * r[i];
        }
        for (size_t i = 0; i < kLineChunk; ++i)
            out[b + i] = LineByte(sums[i]);
    }
    SettleAlpha(out, n, opaque);
}

} // namespace

Kernels BestKernels() {
#ifdef PIXOLT_X86_RESAMPLE_KERNELS
    static const Kernels best = x86::HasAvx2() ? Kernels::Avx2 : Kernels::Sse2;
    return best;
#else
    return Kernels::Generic;
#endif
}

bool CanRun(Kernels kernels) {
    // Relies on the enum running from the least demanding set to the most.
    return kernels == Kernels::Generic || kernels <= BestKernels();
}

// The set is not checked against the processor here, so the caller must choose one that CanRun
// accepts.
void FilterRow(Kernels kernels, const uint8_t* row, const RowTaps& taps, int16_t* out) {
#ifdef PIXOLT_X86_RESAMPLE_KERNELS
    if (kernels == Kernels::Avx2) return x86::FilterRowAvx2(row, taps, out);
    if (kernels == Kernels::Sse2) return x86::FilterRowSse2(row, taps, out);
#endif
    (void)kernels;
    FilterRowGeneric(row, taps, out);
}

void FilterLine(Kernels kernels, const int16_t* const* rows, const int16_t* weights, int count,
                size_t n, bool opaque, uint8_t* out) {
#ifdef PIXOLT_X86_RESAMPLE_KERNELS
    if (kernels == Kernels::Avx2) return x86::FilterLineAvx2(rows, weights, count, n, opaque, out);
    if (kernels == Kernels::Sse2) return x86::FilterLineSse2(rows, weights, count, n, opaque, out);
#endif
    (void)kernels;
    FilterLineGeneric(rows, weights, count, n, opaque, out);
}

// The accumulator and the row must not overlap, as __restrict promises.
PIXOLT_VECTOR_CLONES
void AddRow(int32_t* __restrict acc, const int16_t* __restrict row, int16_t w, size_t n) {
    for (size_t i = 0; i < n; ++i)
        acc[i] += int32_t(w) * row[i];
}

void FinishLine(const int32_t* acc, size_t n, bool opaque, uint8_t* out) {
    for (size_t i = 0; i < n; ++i)
        out[i] = LineByte(acc[i]);
    SettleAlpha(out, n, opaque);
}

// Three weights of 1/3 each round to 5461, adding up to 16383; the missing 1 goes to the first of
// them, since a tie keeps the earlier index.
void FixWeights(const float* weights, int count, int16_t* out) {
    if (count <= 0) return;
    constexpr double kOne = double(1 << kWeightBits);
    int32_t sum = 0;
    int largest = 0;
    for (int t = 0; t < count; ++t) {
        out[t] = Saturate16(int32_t(std::lround(double(weights[t]) * kOne)));
        sum += out[t];
        if (weights[t] > weights[largest]) largest = t;
    }
    out[largest] = Saturate16(out[largest] + (int32_t(kOne) - sum));
}

} // namespace pixolt::resample
