#include "textbook/plain_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace books::textbook {
namespace {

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
PlainRun plain_lines_one_by_one(const std::string& bytes, std::size_t begin, bool after_blank,
                                std::vector<std::pair<std::size_t, std::size_t>>* alone) {
  std::size_t steps = 0;
  while (begin + 64 * steps < bytes.size() && bytes.size() - (begin + 64 * steps) > 64) ++steps;
  const std::size_t limit = begin + 64 * steps;
  const auto lead_at = [&](std::size_t at) {
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
    return at < bytes.size() ? bytes[at] : '\0';
  };
  PlainRun run{bytes.data() + begin, 0, false, after_blank, false};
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
      const bool alone_line = alone != nullptr && bytes[t] == '\n' && next < bytes.size() && bytes[next] == '\n';
      if (run.after_blank && t - s <= kLongestLooked && alone_line) {
        alone->emplace_back(s, t - s);
      } else if (run.after_blank && t - s <= kLongestLooked) {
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
  if (run.lines == 0) run.after_blank = false;
  return run;
}

// Random lines of every kind the pass must stop at or look into (blank,
// indented, '*', '=', '-', heading capitals after a blank line, high
// bytes, Ctrl-Z) among plain ones, with every line end, from random line
// starts: the same stop, count, long lines, last blank and tabs, and the
// same lines alone between empty lines given back.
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
  // Runs of empty lines, and short headings between them, as long as a
  // chunk and longer.
  const std::vector<std::string> runs = {"", "I", "IV.", "  I", "Chapter 1", "x", "*", "=====", " ", "\x1A"};
  std::mt19937 rng(2024);
  for (int round = 0; round < 8000; ++round) {
    std::string bytes;
    std::vector<std::size_t> starts;
    const auto add = [&](const std::string& line, const std::string& end) {
      starts.push_back(bytes.size());
      bytes += line + end;
    };
    for (int n = static_cast<int>(rng() % 120); n > 0; --n) {
      const std::string& end = ends[round % 5 == 0 ? rng() % ends.size() : 0];
      if (round % 3 == 0 && rng() % 6 == 0) {
        for (int empty = static_cast<int>(rng() % 150); empty > 0; --empty) add("", end);
        if (rng() % 2 == 0) add(runs[rng() % runs.size()], end);
        continue;
      }
      add(rng() % 8 == 0 ? odd[rng() % odd.size()] : plain[rng() % plain.size()], end);
    }
    if (starts.empty()) continue;
    const std::size_t begin = starts[rng() % starts.size()];
    // A line ending in a CR before an empty one ending in an LF ends in a
    // CR LF: the LF is no line start.
    if (begin > 0 && bytes[begin - 1] == '\r' && bytes[begin] == '\n') continue;
    // Whether the line before `begin`, as the bytes read, is blank (at the
    // file's start, either may be said).
    bool after_blank = rng() % 2 == 0;
    if (begin > 0) {
      const std::size_t text_end = begin - (begin >= 2 && bytes[begin - 1] == '\n' && bytes[begin - 2] == '\r' ? 2 : 1);
      const std::size_t line_end = bytes.find_last_of("\r\n", text_end == 0 ? std::string::npos : text_end - 1);
      const std::size_t from = text_end == 0 || line_end == std::string::npos ? 0 : line_end + 1;
      after_blank = bytes.substr(from, text_end - from).find_first_not_of(" \t") == std::string::npos;
    }
    // With the lines alone between empty lines given back, and without.
    const bool with_alone = round % 2 == 0;
    std::vector<std::pair<std::size_t, std::size_t>> want_alone;  // where each starts, and its length
    const PlainRun want = plain_lines_one_by_one(bytes, begin, after_blank, with_alone ? &want_alone : nullptr);
    const PlainPasses variants = plain_pass_variants();
    for (const auto& [name, pass] : {std::pair{"chosen", &pass_plain_lines}, std::pair{"portable", variants.portable},
                                     std::pair{"SSE2", variants.sse2}, std::pair{"AVX2", variants.avx2}}) {
      if (pass == nullptr) continue;
      AloneLines alone = {std::string_view(bytes.data(), 0)};  // the pass adds to what the list holds
      const PlainRun got = pass(bytes.data() + begin, bytes.data() + bytes.size(), after_blank, wants_a_look,
                                kLongestLooked, with_alone ? &alone : nullptr);
      std::vector<std::pair<std::size_t, std::size_t>> got_alone;
      for (std::size_t i = 1; i < alone.size(); ++i)
        got_alone.emplace_back(static_cast<std::size_t>(alone[i].data() - bytes.data()), alone[i].size());
      ASSERT_EQ(alone[0].data(), bytes.data()) << name << ", round " << round;
      ASSERT_EQ(got_alone, want_alone) << name << ", round " << round;
      ASSERT_EQ(got.at - bytes.data(), want.at - bytes.data())
          << name << ", round " << round << ", from " << begin << (after_blank ? " after a blank line" : "") << ": " << ::testing::PrintToString(bytes.substr(begin));
      ASSERT_EQ(got.lines, want.lines) << name << ", round " << round;
      ASSERT_EQ(got.wide, want.wide) << name << ", round " << round;
      ASSERT_EQ(got.after_blank, want.after_blank) << name << ", round " << round;
      ASSERT_EQ(got.tab, want.tab) << name << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace books::textbook
