#pragma once

// Marks a hot loop function to be built twice on x86-64: for the baseline
// (SSE2) and for AVX2, chosen once when the program starts by what the
// processor has. Both builds do the same operations in the same order (AVX2
// alone brings no fused multiply-add), so results do not depend on the
// machine.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PIXOLT_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PIXOLT_VECTOR_CLONES
#endif
