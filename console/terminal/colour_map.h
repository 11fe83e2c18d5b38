#pragma once
// How a PC attribute byte shows on a curses terminal: the PC's sixteen colours
// in PC order (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey, 8-15 the bright ones) become curses colour numbers, whose
// order differs (curses 1 is red, 4 is blue). Bright foregrounds use colours
// 8-15 where the terminal has sixteen colours, else bold with the dark
// colour; a terminal without colours shows light backgrounds in reverse.

#include <cstdint>

namespace console {

struct CellStyle {
  bool coloured = false;  // fg and bg are meaningful
  int fg = 0;             // curses colour number
  int bg = 0;             // curses colour number, 0-7
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The curses colour number (0-7) of a dark PC colour 0-7.
int curses_colour(int pc_colour);

// `colours` is what the terminal offers (curses' COLORS, 0 without colour).
CellStyle style_for(std::uint8_t attr, int colours);

}  // namespace console
