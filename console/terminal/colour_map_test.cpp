#include "console/terminal/colour_map.h"

#include <gtest/gtest.h>

#define NCURSES_NOMACROS 1
#include <curses.h>

namespace console {
namespace {

TEST(ColourMap, PcColoursBecomeTheirCursesColours) {
  const int kExpected[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                            COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int pc = 0; pc < 8; ++pc) {
    EXPECT_EQ(curses_colour(pc), kExpected[pc]) << "PC colour " << pc;
    EXPECT_EQ(curses_colour(pc + 8), kExpected[pc]) << "PC colour " << pc + 8;
  }
}

struct Case {
  std::uint8_t attr;
  int colours;
  CellStyle expected;
};

TEST(ColourMap, AttributesBecomeStyles) {
  const Case kCases[] = {
      // white on blue: bright white as colour 15, or bold white
      {0x1F, 256, {true, COLOR_WHITE + 8, COLOR_BLUE, false, false, false}},
      {0x1F, 16, {true, COLOR_WHITE + 8, COLOR_BLUE, false, false, false}},
      {0x1F, 8, {true, COLOR_WHITE, COLOR_BLUE, true, false, false}},
      // black on light grey, the default page
      {0x70, 256, {true, COLOR_BLACK, COLOR_WHITE, false, false, false}},
      // light green on red, blinking
      {0xCA, 256, {true, COLOR_GREEN + 8, COLOR_RED, false, false, true}},
      {0xCA, 8, {true, COLOR_GREEN, COLOR_RED, true, false, true}},
      // brown on cyan, magenta on green
      {0x36, 16, {true, COLOR_YELLOW, COLOR_CYAN, false, false, false}},
      {0x25, 16, {true, COLOR_MAGENTA, COLOR_GREEN, false, false, false}},
      // monochrome: light backgrounds in reverse, bright text bold
      {0x70, 0, {false, 0, 0, false, true, false}},
      {0x71, 0, {false, 0, 0, false, true, false}},
      {0x1F, 0, {false, 0, 0, true, false, false}},
      {0x07, 0, {false, 0, 0, false, false, false}},
      {0x0F, 0, {false, 0, 0, true, false, false}},
      {0xF0, 0, {false, 0, 0, false, true, true}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(style_for(c.attr, c.colours), c.expected)
        << "attr 0x" << std::hex << int{c.attr} << std::dec << " with " << c.colours
        << " colours";
  }
}

}  // namespace
}  // namespace console
