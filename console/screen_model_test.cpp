/*
 * Drives ScreenModel through its public calls and reads back cells, positions and attributes. The
 * fixture gives each test a fresh screen of the default size, while steps within a test build on
 * the window, cursor and attribute left by the steps before. Expected cells are given in screen
 * coordinates, even when a smaller window is active, so a test can also look at what lies beside
 * the window.
 */
#include "console/screen_model.h"

#include <gtest/gtest.h>

namespace console {
namespace {

class ScreenModelTest : public ::testing::Test {
 protected:
  std::string row(int r) { return screen.row_text(r); }
  // Columns are 1-based and both ends are included: 5 to 8 becomes offset 4, length 4.
  std::string cells(int r, std::size_t from, std::size_t to) { return row(r).substr(from - 1, to - from + 1); }
  ScreenModel screen;
};

TEST_F(ScreenModelTest, RejectedWindowKeepsTheOldOne) {
  screen.window(10, 5, 20, 8);
  struct Case {
    // The first four rectangles go one cell past the left, top, right and bottom edges in turn;
    // the last two are inverted, first in columns, then in rows.
    int x1, y1, x2, y2;
  } rejected[] = {{0, 1, 10, 10}, {1, 0, 10, 10}, {5, 1, 81, 10}, {1, 1, 80, 26},
                  {20, 1, 10, 10}, {1, 10, 10, 5}};
  for (const Case& c : rejected) {
    // Puts the cursor away from the window's corner, so that a reset to the corner would show.
    screen.gotoxy(3, 2);
    screen.window(c.x1, c.y1, c.x2, c.y2);
    // The window's corner (10, 5) is stored zero-based, row in the high byte: 4 and 9.
    EXPECT_EQ(screen.windmin(), (4 << 8) | 9) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    EXPECT_EQ(screen.windmax(), (7 << 8) | 19);
    EXPECT_EQ(screen.wherex(), 3) << "a rejected window must not move the cursor";
    EXPECT_EQ(screen.wherey(), 2);
  }
  // The whole screen is the largest rectangle accepted, so the limits themselves are valid.
  screen.window(1, 1, 80, 25);
  EXPECT_EQ(screen.windmax(), (24 << 8) | 79);
}

TEST_F(ScreenModelTest, WindowMovesCursorToItsCornerAndGotoxyIsRelative) {
  screen.window(11, 6, 73, 9);
  EXPECT_EQ(screen.cursor_column(), 11);
  EXPECT_EQ(screen.cursor_row(), 6);
  screen.gotoxy(2, 3);
  EXPECT_EQ(screen.cursor_column(), 12);
  EXPECT_EQ(screen.cursor_row(), 8);
  // The window is 63 columns by 4 rows, so this call and the next each miss by one cell, and the
  // cursor must stay at (2, 3).
  screen.gotoxy(64, 1);  // outside: ignored
  screen.gotoxy(1, 5);
  EXPECT_EQ(screen.wherex(), 2);
  EXPECT_EQ(screen.wherey(), 3);
}

TEST_F(ScreenModelTest, ClrscrFillsOnlyTheWindowInTheCurrentAttribute) {
  screen.set_textattr(0x1F);
  screen.window(3, 2, 5, 3);
  screen.clrscr();
  EXPECT_EQ(screen.cell(3, 2), (Cell{' ', 0x1F}));
  EXPECT_EQ(screen.cell(5, 3), (Cell{' ', 0x1F}));
  // These two cells lie one column right of the window and one row below it, and still have the
  // default attribute.
  EXPECT_EQ(screen.cell(6, 3), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.cell(3, 4), (Cell{' ', 0x07}));
}

TEST_F(ScreenModelTest, WritingTheLastColumnMovesToTheNextRowAtOnce) {
  screen.window(1, 1, 10, 3);
  screen.write("0123456789");
  EXPECT_EQ(screen.wherex(), 1);
  EXPECT_EQ(screen.wherey(), 2);
}

TEST_F(ScreenModelTest, WriteLineOfExactlyTheWindowWidthLeavesAnEmptyRow) {
  screen.window(1, 1, 10, 5);
  // The tenth character already wraps to row 2; the line end then moves on to row 3, leaving row 2
  // empty.
  screen.writeln("0123456789");
  screen.write("next");
  EXPECT_EQ(cells(1, 1, 10), "0123456789");
  EXPECT_EQ(cells(2, 1, 10), "          ");
  EXPECT_EQ(cells(3, 1, 4), "next");
}

TEST_F(ScreenModelTest, ScrollingMovesOnlyTheWindowRows) {
  // Row r gets the letter r places after 'a': row 1 is 'b', row 2 'c', row 3 'd'. The checks below
  // tell from the letter which row a cell came from.
  for (int r = 1; r <= 25; ++r) {
    screen.gotoxy(1, r);
    // The bottom-right cell is left alone: writing it would scroll the screen.
    screen.write(std::string(r == 25 ? 79 : 80, static_cast<char>('a' + r % 26)));
  }
  screen.window(5, 2, 8, 3);
  screen.set_textattr(0x20);
  screen.writeln("WXYZ");  // fills row 2, wraps to row 3, then the line end scrolls
  EXPECT_EQ(cells(2, 5, 8), "dddd") << "row 3 moved up over the written row";
  EXPECT_EQ(cells(3, 5, 8), "    ");
  EXPECT_EQ(cells(2, 1, 4), "cccc") << "cells beside the window stay";
  EXPECT_EQ(cells(2, 9, 12), "cccc");
  EXPECT_EQ(cells(1, 5, 8), "bbbb") << "rows above the window stay";
  EXPECT_EQ(cells(4, 5, 8), "eeee") << "rows below the window stay";
  EXPECT_EQ(screen.cell(5, 3).attr, 0x20) << "the new row is blank in the current attribute";
}

TEST_F(ScreenModelTest, WritingTheBottomRightCellScrollsTheWindow) {
  screen.gotoxy(1, 1);
  screen.write("top");
  screen.gotoxy(80, 25);
  // The character lands in row 25, and the wrap that follows scrolls it up to row 24.
  screen.write("#");
  EXPECT_EQ(cells(24, 80, 80), "#");
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(cells(1, 1, 3), "   ") << "the top row scrolled away";
}

TEST_F(ScreenModelTest, ControlCharacters) {
  screen.window(1, 1, 10, 2);
  screen.write("abc\rX");
  EXPECT_EQ(cells(1, 1, 3), "Xbc");
  // After the X the cursor is in column 2. The first backspace takes it to column 1, the second
  // has no effect, and Y replaces X.
  screen.write("\b\bY");
  EXPECT_EQ(cells(1, 1, 3), "Ybc") << "backspace stops at the window's left edge";
  screen.write("\n");
  EXPECT_EQ(screen.wherey(), 2);
  EXPECT_EQ(screen.wherex(), 2) << "line feed keeps the column";
  // The cursor is already in the window's last row, so blank row 2 moves up over "Ybc".
  screen.write("\n");
  EXPECT_EQ(cells(1, 1, 3), "   ") << "line feed at the bottom scrolls";
  EXPECT_EQ(screen.write("\a\a"), 2);
  EXPECT_EQ(screen.wherex(), 2) << "the bell writes nothing";
  // The explicit length keeps the zero byte, which would otherwise end the string. The cursor is
  // still at (2, 2), so the three bytes fill columns 2 to 4.
  screen.write(std::string("\x01\x1b\0", 3));
  EXPECT_EQ(screen.cell(2, 2).ch, 1) << "other control bytes show their glyphs";
  EXPECT_EQ(screen.cell(3, 2).ch, 27);
  EXPECT_EQ(screen.cell(4, 2).ch, 0);
}

TEST_F(ScreenModelTest, TextcolorAndTextbackgroundBits) {
  // Each case sets a starting attribute and makes one colour call. For example, text colour 4 on
  // 0xF1 gives 0x74: the background stays and the blink goes. Background 1 on 0x8F gives 0x9F,
  // where the blink stays.
  struct Case {
    std::uint8_t start;
    // An int, so that a failure message prints it as a number, not as a character.
    int colour;
    bool background;
    std::uint8_t expected;
  } cases[] = {
      {0x70, 0, false, 0x70},    {0x70, 15, false, 0x7F},  {0x70, 16, false, 0xF0},
      {0x70, 143, false, 0xFF},  {0xF1, 4, false, 0x74},   {0x1F, 15, true, 0x7F},
      {0x1F, 8, true, 0x0F},     {0x8F, 1, true, 0x9F},    {0x07, 0x7F, false, 0x8F},
  };
  for (const Case& c : cases) {
    screen.set_textattr(c.start);
    if (c.background) {
      screen.textbackground(static_cast<std::uint8_t>(c.colour));
    } else {
      screen.textcolor(static_cast<std::uint8_t>(c.colour));
    }
    EXPECT_EQ(screen.textattr(), c.expected)
        << std::hex << "start " << int(c.start) << (c.background ? " background " : " colour ") << std::dec
        << c.colour;
  }
}

}  // namespace
}  // namespace console
