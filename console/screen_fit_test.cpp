// Placing the program's screen on a terminal of another size: centred, the
// margins in the colours of the nearest edge, the spare row left out on a
// terminal one row short, and whether a screen fits at all.

#include "console/screen_fit.h"

#include <gtest/gtest.h>

namespace console {
namespace {

// A 80 x 25 screen with row r's first character the letter 'a' + r - 1, the
// rows in alternating backgrounds, and the last cell of row 1 blinking.
ScreenModel lettered_screen() {
  ScreenModel s;
  for (int row = 1; row <= s.rows(); ++row) {
    for (int column = 1; column <= s.columns(); ++column) {
      const std::uint8_t attr = static_cast<std::uint8_t>(row % 2 == 0 ? 0x1F : 0x70);
      s.set_cell(column, row, Cell{static_cast<std::uint8_t>(column == 1 ? 'a' + row - 1 : '.'), attr});
    }
  }
  s.set_cell(80, 1, Cell{'*', 0xF0});
  s.gotoxy(5, 3);
  return s;
}

TEST(ScreenFit, FitsAsWideAndAsTallOrOneRowShortWithASpareRow) {
  ScreenModel s;
  EXPECT_TRUE(screen_fits(s, {80, 25}));
  EXPECT_TRUE(screen_fits(s, {200, 60}));
  EXPECT_FALSE(screen_fits(s, {79, 25}));
  EXPECT_FALSE(screen_fits(s, {80, 24})) << "no spare row";
  s.set_spare_row(1);
  EXPECT_TRUE(screen_fits(s, {80, 24}));
  EXPECT_FALSE(screen_fits(s, {80, 23})) << "only one row can be spared";
}

TEST(ScreenFit, TheSameSizeIsTheScreenItself) {
  const ScreenModel s = lettered_screen();
  EXPECT_EQ(screen_on_terminal(s, {80, 25}), s);
}

TEST(ScreenFit, ALargerTerminalCentresTheScreenAndColoursTheMarginsFromItsEdges) {
  const ScreenModel s = lettered_screen();
  const ScreenModel t = screen_on_terminal(s, {100, 30});
  ASSERT_EQ(t.columns(), 100);
  ASSERT_EQ(t.rows(), 30);
  // 10 columns and 2 rows of margin before the screen.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(t.cell(11, row + 2), s.cell(1, row)) << "row " << row;
    EXPECT_EQ(t.cell(1, row + 2), (Cell{' ', s.cell(1, row).attr})) << "left margin, row " << row;
    EXPECT_EQ(t.cell(100, row + 2).ch, ' ') << "right margin, row " << row;
  }
  EXPECT_EQ(t.cell(100, 3).attr, 0x70) << "the right margin takes the edge cell's colours without its blink";
  EXPECT_EQ(t.cell(50, 1), (Cell{' ', s.cell(40, 1).attr})) << "rows above take the top row's colours";
  EXPECT_EQ(t.cell(50, 30), (Cell{' ', s.cell(40, 25).attr})) << "rows below take the bottom row's";
  EXPECT_EQ(t.cursor_column(), 15);
  EXPECT_EQ(t.cursor_row(), 5);
}

TEST(ScreenFit, ATerminalOneRowShortLeavesOutTheSpareRow) {
  for (int spare : {1, 13, 25}) {
    ScreenModel s = lettered_screen();
    s.set_spare_row(spare);
    const ScreenModel t = screen_on_terminal(s, {80, 24});
    std::string firsts, want;
    for (int row = 1; row <= 24; ++row) firsts += static_cast<char>(t.cell(1, row).ch);
    for (int row = 1; row <= 25; ++row)
      if (row != spare) want += static_cast<char>('a' + row - 1);
    EXPECT_EQ(firsts, want) << "spare row " << spare;
    EXPECT_EQ(t.row_attrs(1), s.row_attrs(spare == 1 ? 2 : 1)) << "spare row " << spare;
  }
}

TEST(ScreenFit, ATallerScreenIsCentredAcrossTheWidthOnly) {
  ScreenModel page(80, 60);
  page.set_cell(1, 60, Cell{'S', 0x1F});
  const ScreenModel t = screen_on_terminal(page, {200, 60});
  EXPECT_EQ(t.cell(61, 60), (Cell{'S', 0x1F}));
  EXPECT_EQ(t.cell(1, 60), (Cell{' ', 0x1F})) << "the status line's colours reach the left edge";
  EXPECT_EQ(t.cell(200, 60).attr, page.cell(80, 60).attr);
}

TEST(ScreenFit, AScreenTallerThanTheTerminalShowsItsTopRows) {
  ScreenModel page(80, 60);
  page.set_cell(1, 1, Cell{'T', 0x70});
  page.gotoxy(1, 60);
  const ScreenModel t = screen_on_terminal(page, {100, 30});
  EXPECT_EQ(t.cell(11, 1), (Cell{'T', 0x70}));
  EXPECT_EQ(t.cursor_row(), 30) << "the cursor kept on the terminal";
}

}  // namespace
}  // namespace console
