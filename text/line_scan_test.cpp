#include "text/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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

}  // namespace
}  // namespace text
