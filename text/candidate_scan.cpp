#include "text/candidate_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>

#include "text/byte_masks.h"
#include "text/line_scan.h"

namespace text {
namespace {

constexpr std::size_t kChunk = 64;

// How a byte is compared with one phrase character: (byte | fold) == value.
// 'A'-'Z' and 'a'-'z' differ in bit 5 only, so for a letter setting that bit
// folds both cases onto the lower one and nothing else onto it; any other
// character must match exactly.
struct Target {
  std::uint8_t fold;   // 0x20 for a letter, else 0
  std::uint8_t value;  // what a matching byte is after folding
};

// The target for phrase character `c`. A lower-case letter in a phrase
// matches nothing (the search upper-cases what it looks for), so it sets
// `never` instead.
Target target_for(char c, bool& never) {
  if (c >= 'A' && c <= 'Z') return {0x20, static_cast<std::uint8_t>(c | 0x20)};
  never = never || (c >= 'a' && c <= 'z');
  return {0, static_cast<std::uint8_t>(c)};
}

// The second target of a one-character phrase: every byte matches it (fold
// all bits on, compare with all bits on).
constexpr Target kAnyByte{0xFF, 0xFF};

// What one 64-byte chunk holds, bit i for byte i.
struct ChunkBits {
  std::uint64_t pairs;    // the phrase's first two characters start here
  std::uint64_t special;  // a byte of 0x80 or above, or a Ctrl-Z
};

// Every chunk step reads 65 bytes: the chunk and the byte after it, for the
// phrase's second character at the chunk's last byte.
[[maybe_unused]] ChunkBits chunk_bits_portable(const char* p, Target first, Target second) {
  ChunkBits bits{0, 0};
  for (std::size_t i = 0; i < kChunk; ++i) {
    const auto c = static_cast<std::uint8_t>(p[i]);
    const auto next = static_cast<std::uint8_t>(p[i + 1]);
    const std::uint64_t bit = std::uint64_t{1} << i;
    if ((c | first.fold) == first.value && (next | second.fold) == second.value) bits.pairs |= bit;
    if (c >= 0x80 || c == static_cast<std::uint8_t>(kEndOfFile)) bits.special |= bit;
  }
  return bits;
}

#if defined(__SSE2__)
ChunkBits chunk_bits_sse2(const char* p, Target first, Target second) {
  const __m128i fold1 = _mm_set1_epi8(static_cast<char>(first.fold));
  const __m128i value1 = _mm_set1_epi8(static_cast<char>(first.value));
  const __m128i fold2 = _mm_set1_epi8(static_cast<char>(second.fold));
  const __m128i value2 = _mm_set1_epi8(static_cast<char>(second.value));
  const __m128i eof = _mm_set1_epi8(kEndOfFile);
  ChunkBits bits{0, 0};
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i + 1));
    const __m128i pair = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v, fold1), value1),
                                       _mm_cmpeq_epi8(_mm_or_si128(w, fold2), value2));
    const __m128i special = _mm_or_si128(v, _mm_cmpeq_epi8(v, eof));
    bits.pairs |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(pair))} << (16 * i);
    bits.special |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(special))} << (16 * i);
  }
  return bits;
}
#endif

#if defined(READER_HAVE_AVX2)
READER_AVX2 ChunkBits chunk_bits_avx2(const char* p, Target first, Target second) {
  const __m256i fold1 = _mm256_set1_epi8(static_cast<char>(first.fold));
  const __m256i value1 = _mm256_set1_epi8(static_cast<char>(first.value));
  const __m256i fold2 = _mm256_set1_epi8(static_cast<char>(second.fold));
  const __m256i value2 = _mm256_set1_epi8(static_cast<char>(second.value));
  const __m256i eof = _mm256_set1_epi8(kEndOfFile);
  ChunkBits bits{0, 0};
  for (int i = 0; i < 2; ++i) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i + 1));
    const __m256i pair = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v, fold1), value1),
                                          _mm256_cmpeq_epi8(_mm256_or_si256(w, fold2), value2));
    const __m256i special = _mm256_or_si256(v, _mm256_cmpeq_epi8(v, eof));
    bits.pairs |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(pair))} << (32 * i);
    bits.special |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(special))} << (32 * i);
  }
  return bits;
}
#endif

using ChunkScan = ChunkBits (*)(const char*, Target, Target);

// The widest chunk scan this processor runs, chosen once.
ChunkScan best_chunk_scan() {
#if defined(READER_HAVE_AVX2)
  if (runs_avx2()) return chunk_bits_avx2;
#endif
#if defined(__SSE2__)
  return chunk_bits_sse2;
#else
  return chunk_bits_portable;
#endif
}

// The chunk scan used everywhere, chosen on first use.
ChunkScan chunk_scan() {
  static const ChunkScan scan = best_chunk_scan();
  return scan;
}

bool is_special(char c) { return static_cast<std::uint8_t>(c) >= 0x80 || c == kEndOfFile; }

}  // namespace

bool PhraseFilter::handles(std::string_view phrase) {
  for (char c : phrase) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

PhraseFilter::PhraseFilter(std::string_view phrase) {
  for (char c : phrase) {
    const Target t = target_for(c, never_);
    folds_ += static_cast<char>(t.fold);
    values_ += static_cast<char>(t.value);
  }
}

bool PhraseFilter::starts_at(const char* at, const char* end) const {
  if (never_ || values_.empty()) return false;
  for (std::size_t k = 0; k < values_.size(); ++k) {
    if (at + k >= end) return true;
    if ((at[k] | folds_[k]) != values_[k]) return false;
  }
  return true;
}

const char* PhraseFilter::first_stop(const char* begin, const char* end) const {
  const ChunkScan scan = chunk_scan();
  const bool has_pairs = !never_ && !values_.empty();
  const Target first = has_pairs ? Target{static_cast<std::uint8_t>(folds_[0]), static_cast<std::uint8_t>(values_[0])}
                                 : Target{0, 0};
  const Target second = values_.size() > 1
                            ? Target{static_cast<std::uint8_t>(folds_[1]), static_cast<std::uint8_t>(values_[1])}
                            : kAnyByte;
  const char* p = begin;
  while (end - p > static_cast<std::ptrdiff_t>(kChunk)) {
    const ChunkBits bits = scan(p, first, second);
    const int first_special = std::countr_zero(bits.special);
    const std::uint64_t before_special =
        first_special == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << first_special) - 1;
    for (std::uint64_t starts = has_pairs ? bits.pairs & before_special : 0; starts != 0; starts &= starts - 1) {
      const char* at = p + std::countr_zero(starts);
      if (starts_at(at, end)) return at;
    }
    if (bits.special != 0) return p + first_special;
    p += kChunk;
  }
  for (; p < end; ++p) {
    if (is_special(*p) || starts_at(p, end)) return p;
  }
  return end;
}

std::uint64_t phrase_starts(std::string_view line, std::size_t begin, std::string_view phrase) {
  if (phrase.empty() || begin >= line.size()) return 0;
  bool never = false;
  const Target first = target_for(phrase[0], never);
  const Target second = phrase.size() > 1 ? target_for(phrase[1], never) : kAnyByte;
  if (never) return 0;
  // The span and the character after it, copied so that every load stays
  // inside the copy (a chunk step reads 65 bytes); what lies past the line's
  // end is masked off below.
  char window[kChunk + 16] = {};
  const std::size_t length = std::min(line.size() - begin, kChunk + 1);
  std::memcpy(window, line.data() + begin, length);
  std::uint64_t starts = chunk_scan()(window, first, second).pairs;
  // A start needs the phrase's first two characters inside the line.
  const std::size_t room = phrase.size() > 1 ? length - 1 : length;
  if (room < kChunk) starts &= (std::uint64_t{1} << room) - 1;
  return starts;
}

}  // namespace text
