/*
 * Drives a ScreenModel and a ShownScreen together: each test writes to the model, flushes, and
 * checks which positions come back. A flush also marks its cells as drawn, so many tests flush
 * once first to get the initial full screen out of the way.
 */
#include "console/terminal/screen_diff.h"

#include <gtest/gtest.h>

#include <ostream>

namespace console {

// Stays outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup.
void PrintTo(const CellPosition& at, std::ostream* os) { *os << "(" << at.column << ", " << at.row << ")"; }

namespace {

class ShownScreenTest : public ::testing::Test {
 protected:
  // Writes `text` at a 1-based screen position in attribute `attr`.
  void put_at(int column, int row, const char* text, std::uint8_t attr = 0x07) {
    screen.set_textattr(attr);
    screen.gotoxy(column, row);
    screen.write(text);
  }
  std::vector<CellPosition> flush() { return shown.take_changes(screen); }

  ScreenModel screen;
  ShownScreen shown;
};

TEST_F(ShownScreenTest, FirstFlushSendsEveryCellInRowOrder) {
  std::vector<CellPosition> all = flush();
  ASSERT_EQ(all.size(), 80u * 25u);
  EXPECT_EQ(all.front(), (CellPosition{1, 1}));
  // Index 80 is the first cell after the 80 of row 1.
  EXPECT_EQ(all[80], (CellPosition{1, 2}));
  EXPECT_EQ(all.back(), (CellPosition{80, 25}));
  EXPECT_TRUE(flush().empty());
}

TEST_F(ShownScreenTest, SendsOnlyTheCellsThatChanged) {
  flush();
  put_at(5, 3, "ab");
  put_at(80, 24, "z");
  EXPECT_EQ(flush(), (std::vector<CellPosition>{{5, 3}, {6, 3}, {80, 24}}));
  EXPECT_TRUE(flush().empty());
}

TEST_F(ShownScreenTest, AnAttributeChangeAloneCounts) {
  put_at(10, 10, "x");
  flush();
  put_at(10, 10, "x", 0x1F);
  EXPECT_EQ(flush(), (std::vector<CellPosition>{{10, 10}}));
}

TEST_F(ShownScreenTest, ACellChangedAndChangedBackBetweenFlushesIsNotSent) {
  put_at(1, 1, "a");
  flush();
  put_at(1, 1, "b");
  // The comparison is with the cell last drawn, not with the writes since.
  put_at(1, 1, "a");
  EXPECT_TRUE(flush().empty());
}

TEST_F(ShownScreenTest, InvalidateSendsEverythingAgain) {
  flush();
  shown.invalidate();
  EXPECT_EQ(flush().size(), 80u * 25u);
}

}  // namespace
}  // namespace console
