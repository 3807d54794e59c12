#include "imaging/ResampleKernelsX86.h"

#ifdef PIXOLT_X86_RESAMPLE_KERNELS

#include <immintrin.h>

namespace pixolt::resample::x86 {

// SSE2: what every x86-64 processor has. The same weight layout as AVX2,
// half a group per register: pixels 0 and 1 with the group's first eight
// weights, pixels 2 and 3 with the other eight.
namespace {

inline __m128i Load8(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// Two pixels' 16-bit channels (p0 c0..c3, p1 c0..c3) as the pairs p0 c, p1 c.
inline __m128i Pairs(__m128i twoPixels) {
    return _mm_unpacklo_epi16(twoPixels, _mm_srli_si128(twoPixels, 8));
}

inline __m128i Finish(__m128i sum, __m128i round) {
    return _mm_srai_epi32(_mm_add_epi32(sum, round), kLineShift);
}

} // namespace

bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

void FilterRowSse2(const uint8_t* row, const RowTaps& taps, int16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(kRowRound);
    for (int k = 0; k < taps.pixels; ++k) {
        const uint8_t* p = row + 4 * size_t(taps.start[k]);
        const int16_t* w = taps.weights + taps.offset[k];
        __m128i acc = zero;
        for (int g = 0; g < taps.groups[k]; ++g) {
            const __m128i px = Load8(p + 4 * kTapGroup * g);
            const int16_t* wg = w + kGroupWeights * g;
            acc = _mm_add_epi32(acc, _mm_madd_epi16(Pairs(_mm_unpacklo_epi8(px, zero)), Load8(wg)));
            acc = _mm_add_epi32(acc,
                                _mm_madd_epi16(Pairs(_mm_unpackhi_epi8(px, zero)), Load8(wg + 8)));
        }
        const __m128i sum = _mm_srai_epi32(_mm_add_epi32(acc, round), kRowShift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * k), _mm_packs_epi32(sum, sum));
    }
}

void FilterLineSse2(const int16_t* const* rows, const int16_t* weights, int count, size_t n,
                    bool opaque, uint8_t* out) {
    const __m128i round = _mm_set1_epi32(kLineRound);
    const __m128i alphaByte = _mm_set1_epi32(int32_t(0xff000000u));
    for (size_t b = 0; b < n; b += 16) {
        __m128i a0 = _mm_setzero_si128();
        __m128i a1 = a0;
        __m128i a2 = a0;
        __m128i a3 = a0;
        for (int t = 0; t < count; t += 2) {
            const __m128i w = _mm_set1_epi32(int32_t(uint32_t(uint16_t(weights[t])) |
                                                     (uint32_t(uint16_t(weights[t + 1])) << 16)));
            const __m128i r0 = Load8(rows[t] + b);
            const __m128i s0 = Load8(rows[t + 1] + b);
            const __m128i r1 = Load8(rows[t] + b + 8);
            const __m128i s1 = Load8(rows[t + 1] + b + 8);
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(r0, s0), w));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(r0, s0), w));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(r1, s1), w));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(r1, s1), w));
        }
        __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(Finish(a0, round), Finish(a1, round)),
                                         _mm_packs_epi32(Finish(a2, round), Finish(a3, round)));
        if (opaque) {
            bytes = _mm_or_si128(bytes, alphaByte);
        } else {
            // Each pixel's alpha (its top byte) in all four of its bytes.
            __m128i alpha = _mm_srli_epi32(bytes, 24);
            alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
            alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
            bytes = _mm_min_epu8(bytes, alpha);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), bytes);
    }
}

// AVX2: a whole group of four taps per register.
#define PIXOLT_AVX2 __attribute__((target("avx2")))

namespace {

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
    const __m256i pairs =
        _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 8, -1, 12, -1, 9,
                         -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    const uint8_t* p = row + 4 * size_t(taps.start[k]);
    const int16_t* w = taps.weights + taps.offset[k];
    __m256i acc = _mm256_setzero_si256();
    for (int g = 0; g < taps.groups[k]; ++g) {
        const __m256i px =
            _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(
                                    reinterpret_cast<const __m128i*>(p + 4 * kTapGroup * g))),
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

} // namespace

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
            const __m256i w = _mm256_set1_epi32(int32_t(
                uint32_t(uint16_t(weights[t])) | (uint32_t(uint16_t(weights[t + 1])) << 16)));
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

} // namespace pixolt::resample::x86

#endif
