#include "text/line_scan.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {
namespace {

bool ends_line(char c) { return c == kCarriageReturn || c == kLineFeed || c == kEndOfFile; }

// Bit i of each mask says what byte i of a 64-byte chunk is.
struct ChunkMasks {
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
  std::uint64_t eof = 0;
};

#if defined(__SSE2__)

std::uint64_t bits_of(__m128i matches) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(matches));
}

ChunkMasks chunk_masks(const char* p) {
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lf = _mm_set1_epi8(kLineFeed);
  const __m128i eof = _mm_set1_epi8(kEndOfFile);
  ChunkMasks m;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    m.cr |= bits_of(_mm_cmpeq_epi8(v, cr)) << (16 * i);
    m.lf |= bits_of(_mm_cmpeq_epi8(v, lf)) << (16 * i);
    m.eof |= bits_of(_mm_cmpeq_epi8(v, eof)) << (16 * i);
  }
  return m;
}

#else

ChunkMasks chunk_masks(const char* p) {
  ChunkMasks m;
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] == kCarriageReturn) m.cr |= bit;
    if (p[i] == kLineFeed) m.lf |= bit;
    if (p[i] == kEndOfFile) m.eof |= bit;
  }
  return m;
}

#endif

LineStop find_line_stop_bytewise(const char* p, const char* end, bool high) {
  for (; p < end; ++p) {
    if (ends_line(*p)) break;
    if (static_cast<unsigned char>(*p) >= 0x80) high = true;
  }
  return {p, high};
}

}  // namespace

LineStop find_line_stop(const char* begin, const char* end) {
  const char* p = begin;
  bool high = false;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lf = _mm_set1_epi8(kLineFeed);
  const __m128i eof = _mm_set1_epi8(kEndOfFile);
  const auto stops_in = [&](__m128i v) {
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, eof));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(stops));
  };
  // 32 bytes a step: most lines of prose end within two steps.
  for (; end - p >= 32; p += 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const std::uint32_t stop_bits = stops_in(a) | (stops_in(b) << 16);
    const std::uint32_t high_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(a)) |
                                    (static_cast<std::uint32_t>(_mm_movemask_epi8(b)) << 16);
    if (stop_bits != 0) {
      const int first = std::countr_zero(stop_bits);
      const std::uint32_t before = first == 0 ? 0 : high_bits & (0xFFFFFFFFu >> (32 - first));
      return {p + first, high || before != 0};
    }
    high = high || high_bits != 0;
  }
#endif
  return find_line_stop_bytewise(p, end, high);
}

// The x86-64 baseline lacks a population count instruction, and the library
// call that stands in for it costs a quarter of the count: a second copy of
// this function for processors that have it is chosen at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
BulkCount count_line_ends(const char* begin, const char* end, std::uint64_t limit) {
  const char* p = begin;
  std::uint64_t lines = 0;
  // A CR ending the previous chunk makes an LF opening the next one part of
  // the same line end. At `begin` no CR is pending (see the header).
  std::uint64_t carry = 0;
  while (end - p > 64) {
    const ChunkMasks m = chunk_masks(p);
    if (m.eof != 0) break;
    const std::uint64_t after_cr = (m.cr << 1) | carry;
    const std::uint64_t line_ends = m.cr | (m.lf & ~after_cr);
    const auto here = static_cast<std::uint64_t>(std::popcount(line_ends));
    if (lines + here >= limit) break;
    lines += here;
    carry = m.cr >> 63;
    p += 64;
  }
  return {p, lines, carry != 0};
}

}  // namespace text
