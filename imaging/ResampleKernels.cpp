#include "imaging/ResampleKernels.h"

#include "imaging/VectorClones.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#define PIXOLT_HAVE_AVX2_KERNELS 1
#include <immintrin.h>
#endif

namespace pixolt::resample {

namespace {

// The byte of the alpha channel inside a 32-bit pixel as it lies in memory
// (the pixel is 0xAARRGGBB as a native integer).
constexpr int kAlphaByte = (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) ? 3 : 0;

constexpr int kRowShift = kWeightBits - kMidBits;
constexpr int32_t kRowRound = 1 << (kRowShift - 1);
constexpr int kLineShift = kWeightBits + kMidBits;
constexpr int32_t kLineRound = 1 << (kLineShift - 1);

int16_t Saturate16(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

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
            const int16_t tap[kTapGroup] = {wg[0], wg[1], wg[8], wg[9]};
            for (int j = 0; j < kTapGroup; ++j) {
                for (int c = 0; c < 4; ++c)
                    sum[c] += int32_t(tap[j]) * pg[4 * j + c];
            }
        }
        for (int c = 0; c < 4; ++c)
            out[4 * k + c] = Saturate16((sum[c] + kRowRound) >> kRowShift);
    }
}

PIXOLT_VECTOR_CLONES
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

#ifdef PIXOLT_HAVE_AVX2_KERNELS

#define PIXOLT_AVX2 __attribute__((target("avx2")))

PIXOLT_AVX2 bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

PIXOLT_AVX2 inline __m256i Load16(const int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

PIXOLT_AVX2 inline __m256i Finish(__m256i sum, __m256i round) {
    return _mm256_srai_epi32(_mm256_add_epi32(sum, round), kLineShift);
}

// Destination pixel k's sums: four source pixels (16 bytes) at a time, in
// both halves of a register, spread to the 16-bit pairs the group's weights
// multiply: the low half takes pixels 0 and 1 (channel by channel), the high
// half pixels 2 and 3. The two halves still have to be added.
PIXOLT_AVX2 inline __m256i PixelSums(const uint8_t* row, const RowTaps& taps, int k) {
    const __m256i pairs = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,
                                           8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15,
                                           -1);
    const uint8_t* p = row + 4 * size_t(taps.start[k]);
    const int16_t* w = taps.weights + taps.offset[k];
    __m256i acc = _mm256_setzero_si256();
    for (int g = 0; g < taps.groups[k]; ++g) {
        const __m256i px = _mm256_shuffle_epi8(
            _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * kTapGroup * g))),
            pairs);
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(px, Load16(w + kGroupWeights * g)));
    }
    return acc;
}

// Two pixels' sums, halves added: the first pixel in the low half.
PIXOLT_AVX2 inline __m256i AddHalves(__m256i a, __m256i b) {
    return _mm256_add_epi32(_mm256_permute2x128_si256(a, b, 0x20),
                            _mm256_permute2x128_si256(a, b, 0x31));
}

PIXOLT_AVX2 void FilterRowAvx2(const uint8_t* row, const RowTaps& taps, int16_t* out) {
    const __m256i round = _mm256_set1_epi32(kRowRound);
    int k = 0;
    for (; k + 4 <= taps.pixels; k += 4) {
        const __m256i ab = _mm256_srai_epi32(
            _mm256_add_epi32(AddHalves(PixelSums(row, taps, k), PixelSums(row, taps, k + 1)),
                             round),
            kRowShift);
        const __m256i cd = _mm256_srai_epi32(
            _mm256_add_epi32(AddHalves(PixelSums(row, taps, k + 2), PixelSums(row, taps, k + 3)),
                             round),
            kRowShift);
        // The pack gives a c b d; the permute puts them in order.
        const __m256i abcd = _mm256_permute4x64_epi64(_mm256_packs_epi32(ab, cd), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k), abcd);
    }
    for (; k < taps.pixels; ++k) {
        const __m256i acc = PixelSums(row, taps, k);
        __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm256_castsi256_si128(round)), kRowShift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * k), _mm_packs_epi32(sum, sum));
    }
}

// Two rows at a time: their values interleaved, each pair multiplied by the
// two weights and added in one instruction.
PIXOLT_AVX2 void FilterLineAvx2(const int16_t* const* rows, const int16_t* weights, int count,
                                size_t n, bool opaque, uint8_t* out) {
    const __m256i alphaByte = _mm256_set1_epi32(int32_t(0xff000000u));
    const __m256i round = _mm256_set1_epi32(kLineRound);
    const __m256i alpha = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15,
                                           3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    for (size_t b = 0; b < n; b += kLineChunk) {
        __m256i a0 = _mm256_setzero_si256();
        __m256i a1 = a0;
        __m256i a2 = a0;
        __m256i a3 = a0;
        for (int t = 0; t < count; t += 2) {
            const __m256i w = _mm256_set1_epi32(int32_t(uint32_t(uint16_t(weights[t])) |
                                                        (uint32_t(uint16_t(weights[t + 1])) << 16)));
            const __m256i r0 = Load16(rows[t] + b);
            const __m256i s0 = Load16(rows[t + 1] + b);
            const __m256i r1 = Load16(rows[t] + b + 16);
            const __m256i s1 = Load16(rows[t + 1] + b + 16);
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(r0, s0), w));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(r0, s0), w));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(r1, s1), w));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(r1, s1), w));
        }
        // The packs keep each 128-bit half apart; the permute puts the four
        // quarters back in order.
        const __m256i lo = _mm256_packs_epi32(Finish(a0, round), Finish(a1, round));
        const __m256i hi = _mm256_packs_epi32(Finish(a2, round), Finish(a3, round));
        __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
        if (opaque) {
            bytes = _mm256_or_si256(bytes, alphaByte);
        } else {
            bytes = _mm256_min_epu8(bytes, _mm256_shuffle_epi8(bytes, alpha));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b), bytes);
    }
}

#endif

} // namespace

Kernels BestKernels() {
#ifdef PIXOLT_HAVE_AVX2_KERNELS
    static const Kernels best = HasAvx2() ? Kernels::Avx2 : Kernels::Generic;
    return best;
#else
    return Kernels::Generic;
#endif
}

void FilterRow(Kernels kernels, const uint8_t* row, const RowTaps& taps, int16_t* out) {
#ifdef PIXOLT_HAVE_AVX2_KERNELS
    if (kernels == Kernels::Avx2) return FilterRowAvx2(row, taps, out);
#endif
    (void)kernels;
    FilterRowGeneric(row, taps, out);
}

void FilterLine(Kernels kernels, const int16_t* const* rows, const int16_t* weights, int count,
                size_t n, bool opaque, uint8_t* out) {
#ifdef PIXOLT_HAVE_AVX2_KERNELS
    if (kernels == Kernels::Avx2) return FilterLineAvx2(rows, weights, count, n, opaque, out);
#endif
    (void)kernels;
    FilterLineGeneric(rows, weights, count, n, opaque, out);
}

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
