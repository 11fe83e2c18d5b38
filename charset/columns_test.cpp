#include "charset/columns.h"

#include <gtest/gtest.h>

#include <string_view>

namespace charset {
namespace {

// A text, the columns it takes, and how it is cut to a width.
struct ColumnCase {
  std::string_view text;
  std::size_t columns;
  std::size_t width;        // the width it is cut to ...
  std::string_view cut;     // ... and what is kept
};

class ColumnsTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnsTest, CountsAndCutsWhatTheScreenShows) {
  const ColumnCase& c = GetParam();
  EXPECT_EQ(pc_columns(c.text), c.columns) << c.text;
  EXPECT_EQ(cut_to_columns(c.text, c.width), c.cut) << c.text;
  EXPECT_LE(pc_columns(cut_to_columns(c.text, c.width)), c.width) << c.text;
  for (std::size_t limit : {std::size_t{0}, c.columns - (c.columns > 0), c.columns, c.columns + 1})
    EXPECT_EQ(wider_than(c.text, limit), c.columns > limit) << c.text << " against " << limit;
}

INSTANTIATE_TEST_SUITE_P(Characters, ColumnsTest,
                         ::testing::Values(ColumnCase{"plain", 5, 3, "pla"},
                                           ColumnCase{"caf\u00e9", 4, 4, "caf\u00e9"},
                                           // an em dash shows as "--": it is kept whole or not at all
                                           ColumnCase{"a\u2014b", 4, 2, "a"},
                                           ColumnCase{"\u2026", 3, 2, ""},  // an ellipsis shows as "..."
                                           ColumnCase{"\xff", 1, 1, "\xff"},  // not UTF-8: one '?'
                                           // a lead byte cut short by ASCII: a column each
                                           ColumnCase{"\xc3" "a", 2, 1, "\xc3"},
                                           ColumnCase{"", 0, 5, ""},
                                           // direction marks, isolates and separators take no column
                                           ColumnCase{"\u200fab\u200e", 2, 2, "\u200fab\u200e"},
                                           ColumnCase{"\u2067x\u2069\u202by\u202c", 2, 1, "\u2067x\u2069\u202b"},
                                           ColumnCase{"a\u2028\u2029b", 2, 1, "a\u2028\u2029"}));

}  // namespace
}  // namespace charset
