/*
 * Feeds an index consecutive line starts through note() and checks which ones furthest() gives
 * back. Because the made-up offsets are always ten times the line number, a returned entry can be
 * checked against its own line. The cases cover lookup bounds, repeated passes, thinning at
 * capacity and reuse after clear().
 */
#include "text/line_index.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Notes every line start of a file whose line n begins at byte 10 * n.
void pass_lines(LineIndex& index, std::uint64_t from, std::uint64_t to) {
  for (std::uint64_t line = from; line <= to; ++line) index.note(line, 10 * line);
}

TEST(LineIndexTest, RemembersEveryThreeHundredthLineStart) {
  LineIndex index(100);
  pass_lines(index, 1, 1000);
  EXPECT_EQ(index.size(), 3u);
  auto start = index.furthest(0, 899);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->line, 600u);
  EXPECT_EQ(start->offset, 6000u);
  EXPECT_EQ(index.furthest(0, 900)->line, 900u);
  EXPECT_EQ(index.furthest(0, 5000)->line, 900u);
}

TEST(LineIndexTest, OnlyStartsBeyondTheCurrentLineAreOffered) {
  LineIndex index(100);
  pass_lines(index, 1, 1000);
  EXPECT_FALSE(index.furthest(0, 299).has_value());
  // The current line is excluded: 600 is the best start up to 899, but it is not beyond 600.
  EXPECT_FALSE(index.furthest(600, 899).has_value());
  EXPECT_FALSE(index.furthest(950, 2000).has_value());
  EXPECT_EQ(index.furthest(599, 899)->line, 600u);
}

TEST(LineIndexTest, PassingLinesAgainAddsNothing) {
  LineIndex index(100);
  pass_lines(index, 1, 1000);
  // After 900 the next due line is 1200, so note() ignores this whole second pass.
  pass_lines(index, 1, 1000);
  EXPECT_EQ(index.size(), 3u);
  pass_lines(index, 1001, 1200);
  EXPECT_EQ(index.size(), 4u);
}

TEST(LineIndexTest, AFullIndexDoublesItsStrideAndStaysBounded) {
  LineIndex index(8);
  pass_lines(index, 1, 300 * 8);
  EXPECT_EQ(index.size(), 8u);
  EXPECT_EQ(index.stride(), 300u);
  pass_lines(index, 300 * 8 + 1, 300 * 9);
  // 600, 1200, 1800, 2400 kept; 2700 is not a multiple of the new stride.
  EXPECT_EQ(index.stride(), 600u);
  EXPECT_EQ(index.size(), 4u);
  EXPECT_EQ(index.furthest(0, 2999)->line, 2400u);
  EXPECT_EQ(index.furthest(0, 1199)->line, 600u);

  // The last thinning comes at 2764800 and leaves stride 614400 with four entries, the last at
  // 2457600; the next due line, 3072000, is never reached.
  pass_lines(index, 300 * 9 + 1, 3'000'000);
  EXPECT_LE(index.size(), 8u);
  EXPECT_GE(index.size(), 4u);
  const auto last = index.furthest(0, 3'000'000);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->line % index.stride(), 0u);
  EXPECT_GT(last->line, 3'000'000 - index.stride());
  EXPECT_EQ(last->offset, 10 * last->line);
}

TEST(LineIndexTest, ClearForgetsEverything) {
  LineIndex index(2);
  pass_lines(index, 1, 5000);
  index.clear();
  EXPECT_EQ(index.size(), 0u);
  EXPECT_EQ(index.stride(), 300u);
  EXPECT_FALSE(index.furthest(0, 5000).has_value());
  pass_lines(index, 1, 300);
  EXPECT_EQ(index.furthest(0, 300)->line, 300u);
}

}  // namespace
}  // namespace text
