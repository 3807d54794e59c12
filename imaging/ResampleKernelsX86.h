/*
 * Declares the SSE2 and AVX2 forms of both passes, and defines the macro by which the dispatching
 * code knows they exist; other targets get neither.
 */
#pragma once

// The resampler's kernels for x86-64 processors (see ResampleKernels.h).

#include "imaging/ResampleKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define PIXOLT_X86_RESAMPLE_KERNELS 1

namespace pixolt::resample::x86 {

bool HasAvx2();

void FilterRowSse2(const uint8_t* row, const RowTaps& taps, int16_t* out);
void FilterLineSse2(const int16_t* const* rows, const int16_t* weights, int count, size_t n,
                    bool opaque, uint8_t* out);

// Call the AVX2 forms only where HasAvx2() returns true.
void FilterRowAvx2(const uint8_t* row, const RowTaps& taps, int16_t* out);
void FilterLineAvx2(const int16_t* const* rows, const int16_t* weights, int count, size_t n,
                    bool opaque, uint8_t* out);

} // namespace pixolt::resample::x86

#endif
