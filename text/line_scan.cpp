#include "text/line_scan.h"

#include <bit>
#include <cstddef>

#include "text/byte_masks.h"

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

void LineStopScanner::load(const char* at) {
  block_ = at;
  const ChunkMasks m = chunk_masks(at);
  stops_ = m.cr | m.lf | m.eof;
  highs_ = 0;
#if defined(__SSE2__)
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
    highs_ |= bits_of(v) << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i)
    if (static_cast<unsigned char>(at[i]) >= 0x80) highs_ |= std::uint64_t{1} << i;
#endif
}

LineStop LineStopScanner::next(const char* p) {
  bool high = false;
  for (;;) {
    if (block_ == nullptr || p >= block_ + 64) {
      // Too little left for a whole block: the plain scan takes the rest.
      if (end_ - p < 64) {
        const LineStop rest = find_line_stop(p, end_);
        return {rest.at, high || rest.high};
      }
      load(p);
    }
    const auto shift = static_cast<unsigned>(p - block_);
    const std::uint64_t stops = stops_ >> shift;
    const std::uint64_t highs = highs_ >> shift;
    if (stops != 0) {
      const int first = std::countr_zero(stops);
      const std::uint64_t before = first == 0 ? 0 : highs & (~std::uint64_t{0} >> (64 - first));
      return {p + first, high || before != 0};
    }
    high = high || highs != 0;
    p = block_ + 64;
  }
}

namespace {

// Where the k-th (1-based) set bit of `bits` stands; k <= popcount(bits).
int nth_set_bit(std::uint64_t bits, std::uint64_t k) {
  for (; k > 1; --k) bits &= bits - 1;
  return std::countr_zero(bits);
}

// The line ends of a chunk given its masks and whether a CR ended the chunk
// before it: every CR, and every LF that no CR stands right before.
std::uint64_t line_ends_of(const ChunkMasks& m, std::uint64_t carry) {
  return m.cr | (m.lf & ~((m.cr << 1) | carry));
}

// The count over whole chunks with a given chunk scan and population
// count; it stops right after the line end that reaches `limit`.
template <typename Masks, typename Count>
__attribute__((always_inline)) inline BulkCount count_chunks(const char* begin, const char* end, std::uint64_t limit, Masks masks, Count count) {
  const char* p = begin;
  std::uint64_t lines = 0;
  // A CR ending the previous chunk makes an LF opening the next one part of
  // the same line end. At `begin` no CR is pending (see the header).
  std::uint64_t carry = 0;
  while (end - p > 64) {
    const ChunkMasks m = masks(p);
    if (m.eof != 0) break;
    const std::uint64_t line_ends = line_ends_of(m, carry);
    const std::uint64_t here = count(line_ends);
    if (lines + here >= limit) {
      const int last = nth_set_bit(line_ends, limit - lines);
      return {p + last + 1, limit, ((m.cr >> last) & 1) != 0};
    }
    lines += here;
    carry = m.cr >> 63;
    p += 64;
  }
  return {p, lines, carry != 0};
}

BulkCount count_line_ends_baseline(const char* begin, const char* end, std::uint64_t limit) {
  return count_chunks(begin, end, limit, chunk_masks,
                      [](std::uint64_t bits) { return static_cast<std::uint64_t>(std::popcount(bits)); });
}

#if defined(READER_HAVE_AVX2)
__attribute__((target("avx2,popcnt"), always_inline)) inline ChunkMasks chunk_masks_avx2(const char* p) {
  const __m256i cr = _mm256_set1_epi8(kCarriageReturn);
  const __m256i lf = _mm256_set1_epi8(kLineFeed);
  const __m256i eof = _mm256_set1_epi8(kEndOfFile);
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  ChunkMasks m;
  m.cr = bits_of(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(b, cr));
  m.lf = bits_of(_mm256_cmpeq_epi8(a, lf), _mm256_cmpeq_epi8(b, lf));
  // A Ctrl-Z is rare: one test for both halves, its place only when there.
  const __m256i eofs = _mm256_or_si256(_mm256_cmpeq_epi8(a, eof), _mm256_cmpeq_epi8(b, eof));
  m.eof = _mm256_testz_si256(eofs, eofs) ? 0 : 1;
  return m;
}

__attribute__((target("popcnt"), always_inline)) inline std::uint64_t popcount_hw(std::uint64_t bits) {
  return static_cast<std::uint64_t>(__builtin_popcountll(bits));
}

// The same count with 32-byte loads and the processor's population count,
// for processors that have them.
__attribute__((target("avx2,popcnt"))) BulkCount count_line_ends_avx2(const char* begin, const char* end,
                                                                      std::uint64_t limit) {
  return count_chunks(begin, end, limit, chunk_masks_avx2, popcount_hw);
}
#endif

using LineEndCount = BulkCount (*)(const char*, const char*, std::uint64_t);

LineEndCount best_line_end_count() {
#if defined(READER_HAVE_AVX2)
  if (runs_avx2() && __builtin_cpu_supports("popcnt")) return count_line_ends_avx2;
#endif
  return count_line_ends_baseline;
}

}  // namespace

BulkCount count_line_ends(const char* begin, const char* end, std::uint64_t limit) {
  static const LineEndCount count = best_line_end_count();
  return count(begin, end, limit);
}

}  // namespace text
