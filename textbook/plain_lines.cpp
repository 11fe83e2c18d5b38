#include "textbook/plain_lines.h"

#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

#include "text/blanks.h"
#include "text/byte_masks.h"
#include "text/line_rules.h"
#include "text/line_scan.h"

namespace books::textbook {
namespace {

using text::bits_of;
using text::find_line_stop;
using text::is_blank;
using text::kCarriageReturn;
using text::kEndOfFile;
using text::kLineFeed;
using text::kWrapColumns;

// What the plain-line pass needs to know of a 64-byte chunk, bit i for
// byte i.
struct PlainMasks {
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
  // A byte a line that needs a look may start with (blank, tab, '*', CR,
  // LF) or one below them all: 0x2A and below. A line that starts with
  // another of those (a quote, a bracket) gets a look it does not need.
  std::uint64_t odd = 0;
  std::uint64_t star = 0;  // a '*'
  std::uint64_t tab = 0;   // a tab
  std::uint64_t bad = 0;   // a byte no passed line holds: 0x80 or above, Ctrl-Z
};

[[maybe_unused]] PlainMasks plain_masks_portable(const char* p) {
  PlainMasks m;
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    const char c = p[i];
    if (c == kCarriageReturn) m.cr |= bit;
    if (c == kLineFeed) m.lf |= bit;
    if (static_cast<unsigned char>(c) <= '*') m.odd |= bit;
    if (c == '*') m.star |= bit;
    if (c == '\t') m.tab |= bit;
    if (static_cast<unsigned char>(c) >= 0x80 || c == kEndOfFile) m.bad |= bit;
  }
  return m;
}

#if defined(__SSE2__)
PlainMasks plain_masks_sse2(const char* p) {
  PlainMasks m;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8(kCarriageReturn));
    const __m128i lf = _mm_cmpeq_epi8(v, _mm_set1_epi8(kLineFeed));
    // Signed: a byte of 0x80 or above is below too, and bad anyway.
    const __m128i odd = _mm_cmplt_epi8(v, _mm_set1_epi8('*' + 1));
    m.star |= bits_of(_mm_cmpeq_epi8(v, _mm_set1_epi8('*'))) << (16 * i);
    m.tab |= bits_of(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))) << (16 * i);
    m.cr |= bits_of(cr) << (16 * i);
    m.lf |= bits_of(lf) << (16 * i);
    m.odd |= bits_of(odd) << (16 * i);
    m.bad |= bits_of(_mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8(kEndOfFile)))) << (16 * i);
  }
  return m;
}
#endif

#if defined(READER_HAVE_AVX2)
READER_AVX2_INLINE __m256i equal_avx2(__m256i v, char c) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}

// Signed: a byte of 0x80 or above is below '*' too, and bad anyway.
READER_AVX2_INLINE __m256i odd_avx2(__m256i v) {
  return _mm256_cmpgt_epi8(_mm256_set1_epi8('*' + 1), v);
}

READER_AVX2_INLINE PlainMasks plain_masks_avx2(const char* p) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i cr_a = equal_avx2(a, kCarriageReturn);
  const __m256i cr_b = equal_avx2(b, kCarriageReturn);
  const __m256i lf_a = equal_avx2(a, kLineFeed);
  const __m256i lf_b = equal_avx2(b, kLineFeed);
  PlainMasks m;
  m.cr = bits_of(cr_a, cr_b);
  m.lf = bits_of(lf_a, lf_b);
  m.odd = bits_of(odd_avx2(a), odd_avx2(b));
  m.star = bits_of(equal_avx2(a, '*'), equal_avx2(b, '*'));
  m.tab = bits_of(equal_avx2(a, '\t'), equal_avx2(b, '\t'));
  m.bad = bits_of(_mm256_or_si256(a, equal_avx2(a, kEndOfFile)), _mm256_or_si256(b, equal_avx2(b, kEndOfFile)));
  return m;
}
#endif

bool is_line_end(char c) { return c == kCarriageReturn || c == kLineFeed; }

// The first byte from `p` that is not a blank (a line end when the line is
// blank), and where it stands; 0 at `end` when the bytes before it hold none.
std::pair<char, const char*> lead_of(const char* p, const char* end) {
  while (p < end && is_blank(*p)) ++p;
  return {p < end ? *p : '\0', p};
}

// Where the line whose text ends at `text_end` (a CR or LF) is followed by
// the next one.
const char* after_line_end(const char* text_end, const char* end) {
  return text_end + 1 + (*text_end == kCarriageReturn && text_end + 1 < end && text_end[1] == kLineFeed ? 1 : 0);
}

// Whether the line at `line`, after a blank line, may be passed: it is
// blank too (looked at in its turn), or text that is no licence mark and
// that is longer than `longest` or that the caller's `needs_look` does not
// want to see, given the line after it. `text_end` is where its text ends
// when the caller knows it, else null. A line or a next line that runs on
// to `end` is looked at.
bool passes_after_blank(const char* line, const char* text_end, const char* end, NeedsLook needs_look,
                        std::size_t longest, AloneLines* alone) {
  const auto [lead, lead_at] = lead_of(line, end);
  if (lead == '\0' || lead == '*') return false;
  if (is_line_end(lead)) return true;
  if (text_end == nullptr) {
    // The end of a line longer than `longest` is not looked for here: a
    // Ctrl-Z or a high byte in it stops the pass at its start all the same.
    const char* bound = static_cast<std::size_t>(end - line) > longest ? line + longest + 1 : end;
    text_end = find_line_stop(line, bound).at;
    if (text_end == bound && bound != end) return true;
  }
  if (text_end == end || !is_line_end(*text_end)) return false;
  if (static_cast<std::size_t>(text_end - line) > longest) return true;
  const char* next = after_line_end(text_end, end);
  // A line alone between an empty line's LF and the next one goes to the
  // caller, which judges it.
  if (alone != nullptr && *text_end == kLineFeed && next < end && *next == kLineFeed) {
    alone->emplace_back(line, static_cast<std::size_t>(text_end - line));
    return true;
  }
  const char next_lead = lead_of(next, end).first;
  if (next_lead == '\0') return false;
  std::string_view next_line;
  if (next_lead == '=' || next_lead == '-' || next_lead == '*') {
    const char* next_end = find_line_stop(next, end).at;
    if (next_end == end) return false;
    next_line = std::string_view(next, static_cast<std::size_t>(next_end - next));
  }
  return !needs_look(std::string_view(lead_at, static_cast<std::size_t>(text_end - lead_at)), next_line);
}

// The set bits of `bits` below bit `n` (n from 0 to 64 and more).
std::uint64_t below(std::uint64_t bits, std::ptrdiff_t n) {
  if (n <= 0) return 0;
  return n >= 64 ? bits : bits & ((std::uint64_t{1} << n) - 1);
}

// Where the highest set bit of a non-zero mask stands.
int highest(std::uint64_t bits) { return 63 - std::countl_zero(bits); }

// The pass with a given chunk scan. Per chunk, from masks alone: where each
// line's text ends (the CR of a CR LF, a lone CR or LF) and where each line
// starts; only the lines that start with a blank, a '*' or a line end, and
// the line after each blank line, are looked at byte by byte. A line
// longer than a chunk is the only one that can be longer than 79 bytes:
// only the first line end of each chunk is measured.
template <typename Masks>
__attribute__((always_inline)) inline PlainRun pass_plain(const char* begin, const char* end, bool after_blank,
                                                          NeedsLook needs_look, std::size_t longest, AloneLines* alone,
                                                          Masks masks) {
  PlainRun run{begin, 0, false, false, false};
  const std::size_t alone_before = alone != nullptr ? alone->size() : 0;
  // The lines alone it met from a line it did not pass are left out.
  const auto keep_passed = [alone_before](AloneLines* lines, const char* stop) {
    if (lines == nullptr) return;
    while (lines->size() > alone_before && lines->back().data() >= stop) lines->pop_back();
  };
  // After a blank line the first line is looked at as the line after one.
  if (after_blank && !passes_after_blank(begin, nullptr, end, needs_look, longest, alone)) return run;
  const char* line_start = begin;      // the start of the line running into the chunk
  bool tab_running = false;            // a tab in that line, before the chunk
  const char* last_end = nullptr;      // the text end of the last line passed
  const char* last_blank = nullptr;    // the text end of the last blank line passed
  std::uint64_t start_carry = 1;       // bit 0 of the chunk starts a line
  std::uint64_t cr_carry = 0;          // the chunk before ended in a CR
  const char* blank_ahead = nullptr;   // the text end, in a later chunk, of a blank line begun before
  for (const char* p = begin; end - p > 64; p += 64) {
    const PlainMasks m = masks(p);
    const std::uint64_t lf_next = p[64] == kLineFeed ? 1 : 0;
    const std::uint64_t lf_after_cr = m.lf & ((m.cr << 1) | cr_carry);
    const std::uint64_t cr_before_lf = m.cr & ((m.lf >> 1) | (lf_next << 63));
    const std::uint64_t text_ends = (m.cr | m.lf) & ~lf_after_cr;
    const std::uint64_t last_bytes = (m.cr & ~cr_before_lf) | m.lf;
    const std::uint64_t starts = (last_bytes << 1) | start_carry;
    // An empty line (an LF alone) before a line that starts with a line
    // end: it passes, and so does the blank line after it, which is looked
    // at in its turn. A run of empty lines takes no look line by line.
    const std::uint64_t line_end_next = ((m.cr | m.lf) >> 1) | (std::uint64_t{is_line_end(p[64])} << 63);
    const std::uint64_t empty_runs = starts & m.lf & line_end_next;
    // The text end of the last blank line passed before `stop`: the last
    // one looked at, or a later one of `empty_runs`.
    const auto last_blank_before = [&](const char* stop) {
      const std::uint64_t passed = below(empty_runs, stop - p);
      const char* last_empty = passed != 0 ? p + highest(passed) : nullptr;
      return last_blank == nullptr || (last_empty != nullptr && last_empty > last_blank) ? last_empty : last_blank;
    };
    // Ends the pass at `stop`, a line start: every line that ended before
    // it is passed.
    const auto finish = [&](const char* stop) {
      // The tabs before `stop` are the passed lines' (a line end lies
      // between the chunk's end and a stop after it).
      if (stop > line_start && (tab_running || below(m.tab, stop - p) != 0)) run.tab = true;
      const std::uint64_t passed = below(text_ends, stop - p);
      if (passed != 0) {
        if (p + std::countr_zero(passed) - line_start > static_cast<std::ptrdiff_t>(kWrapColumns)) run.wide = true;
        last_end = p + highest(passed);
      }
      run.lines += static_cast<std::uint64_t>(std::popcount(passed));
      run.at = stop;
      last_blank = last_blank_before(stop);
      run.after_blank = last_end != nullptr && last_end == last_blank;
      keep_passed(alone, stop);
      return run;
    };
    // The first bad byte ends the pass at the start of its line.
    const char* bad_line = nullptr;
    if (m.bad != 0) {
      const std::uint64_t before_bad = below(starts, std::countr_zero(m.bad) + 1);
      bad_line = before_bad != 0 ? p + highest(before_bad) : line_start;
    }
    // A blank line ends at `text_end`: the line after it needs a look. Its
    // own text end is the chunk's next one, when the chunk holds it.
    const auto line_after_blank_passes = [&](const char* text_end, const char** next) {
      last_blank = text_end;
      *next = after_line_end(text_end, end);
      const std::uint64_t later = text_ends & ~below(~std::uint64_t{0}, *next - p);
      return passes_after_blank(*next, later != 0 && *next - p < 64 ? p + std::countr_zero(later) : nullptr, end,
                                needs_look, longest, alone);
    };
    if (blank_ahead != nullptr && blank_ahead < p + 64) {
      const char* next = nullptr;
      const bool passes = line_after_blank_passes(blank_ahead, &next);
      blank_ahead = nullptr;
      if (!passes) return finish(next);
    }
    const char* limit = bad_line != nullptr ? bad_line : p + 64;
    // A line whose first byte is below '*' + 1 but no '*' and no line end
    // (a blank, a quote), with a byte above '*' after it, is text that
    // needs no look: its first non-blank is no '*'.
    const std::uint64_t odd_next = (m.odd >> 1) | (std::uint64_t{static_cast<unsigned char>(p[64]) <= '*'} << 63);
    const std::uint64_t quiet = starts & m.odd & ~(m.cr | m.lf | m.star) & ~odd_next;
    for (std::uint64_t odd = starts & m.odd & ~quiet & ~empty_runs; odd != 0; odd &= odd - 1) {
      const int bit = std::countr_zero(odd);
      const char* at = p + bit;
      if (at >= limit) break;
      // An empty line before a line that starts with a byte above '*' and
      // ends in an LF in the chunk: from the masks, as passes_after_blank
      // would read it, when the lines alone go to the caller.
      if (alone != nullptr && bit < 63 && ((m.lf >> bit) & 1) != 0 && ((m.odd >> (bit + 1)) & 1) == 0) {
        const std::uint64_t later = text_ends & ~below(~std::uint64_t{0}, bit + 2);
        const int text_end = later != 0 ? std::countr_zero(later) : 64;
        const bool empty_after = text_end < 63 ? ((m.lf >> (text_end + 1)) & 1) != 0 : p[64] == kLineFeed;
        const bool too_long = static_cast<std::size_t>(text_end - bit - 1) > longest;
        if (text_end < 64 && ((m.lf >> text_end) & 1) != 0 && (too_long || empty_after)) {
          // Too long to be looked at, or a line alone.
          last_blank = at;
          if (!too_long) alone->emplace_back(at + 1, static_cast<std::size_t>(text_end - bit - 1));
          continue;
        }
      }
      const auto [lead, lead_at] = lead_of(at, end);
      if (lead == '\0' || lead == '*') return finish(at);
      if (!is_line_end(lead)) continue;  // text after blanks: no heading, as the line before is text
      // A blank line: the line after it needs a look, once the blank
      // line's end is counted.
      if (lead_at >= p + 64) {
        blank_ahead = lead_at;
        break;
      }
      const char* next = nullptr;
      if (!line_after_blank_passes(lead_at, &next)) return finish(next);
    }
    if (bad_line != nullptr) return finish(bad_line);
    last_blank = last_blank_before(p + 64);
    if (text_ends != 0) {
      if (p + std::countr_zero(text_ends) - line_start > static_cast<std::ptrdiff_t>(kWrapColumns)) run.wide = true;
      const int last = highest(text_ends);
      last_end = p + last;
      run.lines += static_cast<std::uint64_t>(std::popcount(text_ends));
      const char* next_start = p + last + 1 + static_cast<std::ptrdiff_t>((cr_before_lf >> last) & 1);
      if (tab_running || below(m.tab, next_start - p) != 0) run.tab = true;
      tab_running = (m.tab & ~below(~std::uint64_t{0}, next_start - p)) != 0;
      line_start = next_start;
    } else {
      tab_running = tab_running || m.tab != 0;
    }
    start_carry = last_bytes >> 63;
    cr_carry = m.cr >> 63;
  }
  run.at = line_start;
  run.after_blank = last_end != nullptr && last_end == last_blank;
  keep_passed(alone, line_start);
  return run;
}

PlainRun pass_plain_portable(const char* begin, const char* end, bool after_blank, NeedsLook needs_look,
                          std::size_t longest, AloneLines* alone) {
  return pass_plain(begin, end, after_blank, needs_look, longest, alone, plain_masks_portable);
}

#if defined(__SSE2__)
PlainRun pass_plain_sse2(const char* begin, const char* end, bool after_blank, NeedsLook needs_look,
                          std::size_t longest, AloneLines* alone) {
  return pass_plain(begin, end, after_blank, needs_look, longest, alone, plain_masks_sse2);
}
#endif

PlainRun pass_plain_baseline(const char* begin, const char* end, bool after_blank, NeedsLook needs_look,
                          std::size_t longest, AloneLines* alone) {
#if defined(__SSE2__)
  return pass_plain_sse2(begin, end, after_blank, needs_look, longest, alone);
#else
  return pass_plain_portable(begin, end, after_blank, needs_look, longest, alone);
#endif
}

#if defined(READER_HAVE_AVX2)
READER_AVX2 PlainRun pass_plain_avx2(const char* begin, const char* end, bool after_blank, NeedsLook needs_look,
                          std::size_t longest, AloneLines* alone) {
  return pass_plain(begin, end, after_blank, needs_look, longest, alone, plain_masks_avx2);
}
#endif

using PlainPass = PlainRun (*)(const char*, const char*, bool, NeedsLook, std::size_t, AloneLines*);

PlainPass best_plain_pass() {
#if defined(READER_HAVE_AVX2)
  if (text::runs_avx2()) return pass_plain_avx2;
#endif
  return pass_plain_baseline;
}

}  // namespace

PlainRun pass_plain_lines(const char* begin, const char* end, bool after_blank, NeedsLook needs_look,
                          std::size_t longest, AloneLines* alone) {
  static const PlainPass pass = best_plain_pass();
  return pass(begin, end, after_blank, needs_look, longest, alone);
}

PlainPasses plain_pass_variants() {
  PlainPasses passes{pass_plain_portable, nullptr, nullptr};
#if defined(__SSE2__)
  passes.sse2 = pass_plain_sse2;
#endif
#if defined(READER_HAVE_AVX2)
  if (text::runs_avx2()) passes.avx2 = pass_plain_avx2;
#endif
  return passes;
}

}  // namespace books::textbook
