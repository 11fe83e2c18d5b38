#pragma once
// What the 64-byte block scans over a text file's bytes share, wherever they
// live: a byte compare's result turned into a mask (bit i for byte i) from
// 16 bytes with SSE2 or 32 with AVX2, whether this build holds AVX2 forms of
// its scans, the attributes such a form is compiled with, and whether the
// processor runs it. The line-end scans (text/line_scan.cpp), the phrase
// hunt (text/candidate_scan.cpp) and the block scans of the modules above
// text/ build on these, each scan with its own portable, SSE2 and AVX2 form
// of the step.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// This build holds an AVX2 form of a scan beside the baseline one; it is
// compiled for AVX2 by function attributes alone and run only on a processor
// that has it (text::runs_avx2()).
#define READER_HAVE_AVX2 1
// A function compiled for AVX2 ...
#define READER_AVX2 __attribute__((target("avx2")))
// ... and a helper of one, always inlined into its caller.
#define READER_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#endif

namespace text {

#if defined(__SSE2__)
// The mask of a 16-byte compare's result: bit i set where byte i matched
// (or, for bytes themselves, where byte i is 0x80 or above).
inline std::uint64_t bits_of(__m128i matches) { return static_cast<std::uint32_t>(_mm_movemask_epi8(matches)); }
#endif

#if defined(READER_HAVE_AVX2)
// The mask of a 64-byte compare's result given as two 32-byte halves, `lo`
// for the first 32 bytes.
READER_AVX2_INLINE std::uint64_t bits_of(__m256i lo, __m256i hi) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(lo))} |
         (std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hi))} << 32);
}

// Whether this processor runs AVX2 code; a scan picks its form by this once.
inline bool runs_avx2() { return __builtin_cpu_supports("avx2"); }
#endif

}  // namespace text
