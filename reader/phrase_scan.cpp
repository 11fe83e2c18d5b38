#include "reader/phrase_scan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace reader {
namespace {

constexpr std::size_t kSpan = 64;

// 'A'-'Z' and 'a'-'z' differ in bit 5 only, so for a letter setting that bit
// folds both cases onto the lower one and nothing else onto it. Any other
// character must match exactly. A lower-case letter in the phrase never
// equals an upper-cased character.
struct Target {
  std::uint8_t fold;   // 0x20 for a letter, else 0
  std::uint8_t value;  // what a matching character is after folding
  bool never;          // no character matches
};

Target target_for(std::uint8_t c) {
  if (c >= 'A' && c <= 'Z') return {0x20, static_cast<std::uint8_t>(c | 0x20), false};
  return {0, c, c >= 'a' && c <= 'z'};
}

// Bit i: window[i], folded, equals the target; for i in 0..63. The same
// work for every span, whatever its length: no branch to mispredict.
std::uint64_t matches(const unsigned char* window, Target t) {
  if (t.never) return 0;
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  const __m128i fold = _mm_set1_epi8(static_cast<char>(t.fold));
  const __m128i value = _mm_set1_epi8(static_cast<char>(t.value));
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16 * i));
    const auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, fold), value)));
    bits |= std::uint64_t{hits} << (16 * i);
  }
#else
  for (std::size_t i = 0; i < kSpan; ++i) {
    if ((window[i] | t.fold) == t.value) bits |= std::uint64_t{1} << i;
  }
#endif
  return bits;
}

}  // namespace

std::uint64_t phrase_starts(std::string_view line, std::size_t begin, std::string_view phrase) {
  if (phrase.empty() || begin >= line.size()) return 0;
  // The span and the character after it, copied so that every load stays
  // inside the copy; what lies past the line's end is masked off below.
  unsigned char window[kSpan + 16] = {};
  const std::size_t length = std::min(line.size() - begin, kSpan + 1);
  std::memcpy(window, line.data() + begin, length);

  std::uint64_t starts = matches(window, target_for(static_cast<std::uint8_t>(phrase[0])));
  if (phrase.size() > 1) starts &= matches(window + 1, target_for(static_cast<std::uint8_t>(phrase[1])));
  // A start needs the phrase's first two characters inside the line.
  const std::size_t room = phrase.size() > 1 ? length - 1 : length;
  if (room < kSpan) starts &= (std::uint64_t{1} << room) - 1;
  return starts;
}

}  // namespace reader
