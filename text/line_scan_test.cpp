#include "text/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace text {
namespace {

// Line ends in bytes[0, at) read a byte at a time, CR LF as one; and
// whether a CR at at - 1 waits for its LF.
std::uint64_t plain_line_ends(const std::string& bytes, std::size_t at) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) ++n;
  }
  return n;
}

// Random runs of letters and line ends, CR-only and CR LF stretches and a
// rare Ctrl-Z, counted with random limits: the count stops on a chunk
// boundary or right after the line end that reaches the limit, never in a
// chunk with a Ctrl-Z, and says the lines it passed.
TEST(CountLineEndsTest, StopsExactlyAtTheLimitOrAChunkBoundary) {
  std::mt19937 rng(64);
  const char* alphabets[] = {"ab\r\n", "\r", "\r\n", "abcdefgh\n", "abc\r\n\x1A"};
  for (int round = 0; round < 5000; ++round) {
    const std::string alphabet = alphabets[round % 5];
    std::string bytes;
    for (std::size_t n = rng() % 600; n > 0; --n) {
      const char c = alphabet[rng() % alphabet.size()];
      if (c == '\x1A' && rng() % 20 != 0) continue;
      bytes += c;
    }
    const std::uint64_t limit = 1 + rng() % 300;
    const BulkCount got = count_line_ends(bytes.data(), bytes.data() + bytes.size(), limit);
    const auto at = static_cast<std::size_t>(got.at - bytes.data());
    const std::string label = "round " + std::to_string(round) + ", limit " + std::to_string(limit) + ", stopped at " +
                              std::to_string(at) + " of " + std::to_string(bytes.size());
    ASSERT_LE(got.lines, limit) << label;
    ASSERT_EQ(got.lines, plain_line_ends(bytes, at)) << label;
    ASSERT_EQ(got.after_cr, at > 0 && bytes[at - 1] == '\r') << label;
    ASSERT_EQ(bytes.substr(0, at).find('\x1A'), std::string::npos) << label;
    if (at > 0) {
      ASSERT_LT(at, bytes.size()) << label << ": the byte at `at` is there to look at";
    }
    if (got.lines == limit) {
      ASSERT_TRUE(bytes[at - 1] == '\r' || bytes[at - 1] == '\n') << label;
    } else {
      ASSERT_EQ(at % 64, 0u) << label;
      // Short of the limit it went on while a whole chunk and a byte were
      // left, unless a Ctrl-Z lay in the next chunk.
      const bool blocked = bytes.substr(at, 64).find('\x1A') != std::string::npos;
      ASSERT_TRUE(bytes.size() - at <= 64 || blocked) << label;
    }
  }
}

// Line after line through random text of short and long lines, CR, LF,
// Ctrl-Z and high bytes: the scanner that keeps a block's masks stops
// exactly where a scan of each line from its start does.
TEST(LineStopScannerTest, StopsWhereEachLinesOwnScanStops) {
  std::mt19937 rng(80);
  const char* alphabets[] = {"ab\n", "abcdefghijklmnop\r\n", "\r", "a\xC3\xA9 \n\x1A", "abcdefgh\x80\r"};
  for (int round = 0; round < 3000; ++round) {
    const std::string alphabet = alphabets[round % 5];
    std::string bytes;
    for (std::size_t n = rng() % 700; n > 0; --n) bytes += alphabet[rng() % alphabet.size()];
    const char* end = bytes.data() + bytes.size();
    LineStopScanner scanner(end);
    for (const char* p = bytes.data(); p < end;) {
      const LineStop want = find_line_stop(p, end);
      const LineStop got = scanner.next(p);
      const std::string label = "round " + std::to_string(round) + ", line at " + std::to_string(p - bytes.data());
      ASSERT_EQ(got.at, want.at) << label;
      ASSERT_EQ(got.high, want.high) << label;
      // The next line starts one or (CR LF) two bytes on, as readers step.
      p = want.at + 1;
      if (p < end && p[-1] == '\r' && *p == '\n' && rng() % 2 == 0) ++p;
    }
  }
}

// A caller's choice of the lines after blank lines to look at: those that
// start with a capital of a heading word or a Roman numeral, and those
// that the next line may underline.
bool wants_a_look(std::string_view line, std::string_view next) {
  return std::string_view("BCDILMPVX").find(line[0]) != std::string_view::npos || !next.empty();
}

// ... and no line after a blank line longer than this.
constexpr std::size_t kLongestLooked = 100;

// The plain-line pass by the plainest reading of its rules: line after
// line, each looked at whole, while its end lies in the 64-byte steps the
// pass takes.
PlainRun plain_lines_one_by_one(const std::string& bytes, std::size_t begin) {
  std::size_t steps = 0;
  while (begin + 64 * steps < bytes.size() && bytes.size() - (begin + 64 * steps) > 64) ++steps;
  const std::size_t limit = begin + 64 * steps;
  const auto lead_at = [&](std::size_t at) {
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
    return at < bytes.size() ? bytes[at] : '\0';
  };
  PlainRun run{bytes.data() + begin, 0, false, false, false};
  std::size_t s = begin;
  while (s < limit) {
    const std::size_t t = bytes.find_first_of("\r\n", s);
    if (t == std::string::npos || t >= limit) break;
    bool bad = false;
    for (std::size_t i = s; i < t; ++i) bad = bad || static_cast<unsigned char>(bytes[i]) >= 0x80 || bytes[i] == 26;
    if (bad) break;
    const std::size_t next = t + 1 + (bytes[t] == '\r' && t + 1 < bytes.size() && bytes[t + 1] == '\n' ? 1 : 0);
    const char lead = lead_at(s);
    const bool blank = lead == '\r' || lead == '\n';
    if (!blank) {
      if (lead == '*') break;
      if (run.after_blank && t - s <= kLongestLooked) {
        const char next_lead = lead_at(next);
        if (next_lead == '\0') break;
        std::string_view next_line;
        if (next_lead == '=' || next_lead == '-' || next_lead == '*') {
          const std::size_t next_end = bytes.find_first_of(std::string_view("\r\n\x1A", 3), next);
          if (next_end == std::string::npos) break;
          next_line = std::string_view(bytes).substr(next, next_end - next);
        }
        const std::size_t from = bytes.find_first_not_of(" \t", s);
        if (wants_a_look(std::string_view(bytes).substr(from, t - from), next_line)) break;
      }
    }
    run.wide = run.wide || t - s > 79;
    run.tab = run.tab || bytes.substr(s, t - s).find('\t') != std::string::npos;
    ++run.lines;
    run.after_blank = blank;
    s = next;
  }
  run.at = bytes.data() + s;
  return run;
}

// Random lines of every kind the pass must stop at or look into (blank,
// indented, '*', '=', '-', heading capitals after a blank line, high
// bytes, Ctrl-Z) among plain ones, with every line end, from random line
// starts: the same stop, count, long lines, last blank and tabs.
TEST(PassPlainLinesTest, StopsWhereALineByLineReadingStops) {
  const std::vector<std::string> plain = {"prose goes on here", "x", "and so on", std::string(150, 'w'),
                                         "a*b=c-d", "word\tword", "", "", "  ", " indented", "\tindented",
                                         std::string(70, ' '), std::string(130, ' ') + "x",
                                         "a\ttab, then " + std::string(140, 'v')};
  // A heading's capital at the start of lines as long as the longest looked
  // at, and a byte longer.
  const std::vector<std::string> odd = {"Chapter 1", "IV.", "*** END", "  *** END", "=====", "- item", "  ---",
                                       "Chapter " + std::string(92, 'y'), "Chapter " + std::string(93, 'y'),
                                       "  Chapter " + std::string(91, 'y'), "Part " + std::string(300, 'p'),
                                       "a\ttab, then an accent " + std::string(100, 'y') + "caf\xC3\xA9",
                                       "caf\xC3\xA9", "\x1A", "\xE9t\xE9", "Title"};
  const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
  std::mt19937 rng(2024);
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    std::vector<std::size_t> starts;
    for (int n = static_cast<int>(rng() % 120); n > 0; --n) {
      starts.push_back(bytes.size());
      bytes += rng() % 8 == 0 ? odd[rng() % odd.size()] : plain[rng() % plain.size()];
      bytes += ends[round % 5 == 0 ? rng() % ends.size() : 0];
    }
    if (starts.empty()) continue;
    const std::size_t begin = starts[rng() % starts.size()];
    const PlainRun want = plain_lines_one_by_one(bytes, begin);
    const PlainPasses variants = plain_pass_variants();
    for (const auto& [name, pass] : {std::pair{"chosen", &pass_plain_lines}, std::pair{"portable", variants.portable},
                                     std::pair{"SSE2", variants.sse2}, std::pair{"AVX2", variants.avx2}}) {
      if (pass == nullptr) continue;
      const PlainRun got = pass(bytes.data() + begin, bytes.data() + bytes.size(), wants_a_look, kLongestLooked);
      ASSERT_EQ(got.at - bytes.data(), want.at - bytes.data())
          << name << ", round " << round << ", from " << begin << ": " << ::testing::PrintToString(bytes.substr(begin));
      ASSERT_EQ(got.lines, want.lines) << name << ", round " << round;
      ASSERT_EQ(got.wide, want.wide) << name << ", round " << round;
      ASSERT_EQ(got.after_blank, want.after_blank) << name << ", round " << round;
      ASSERT_EQ(got.tab, want.tab) << name << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace text
