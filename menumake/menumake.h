#pragma once
// The screen toolkit: the colour scheme every screen draws with, framed and
// shadowed boxes, centred text and the selection menu with its entries and
// choice, which the reader fills and reads.

#include <array>
#include <cstdint>
#include <string_view>

#include "console/bounded_string.h"
#include "console/console.h"
#include "music/music.h"

namespace menumake {

using MenuEntry = console::BoundedString<68>;

// The neutral key value a handler leaves behind so that no later test fires.
constexpr std::uint8_t kNeutral = '~';

// Upper case for 'a'-'z' only; every other code stays.
constexpr std::uint8_t upcase(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// A colour stepped past 15 comes round to 0, and one below 0 to 15.
constexpr void wrap_colour(std::int16_t& colour) {
  if (colour > 15) colour = 0;
  if (colour < 0) colour = 15;
}

class MenuMake {
 public:
  MenuMake(console::Console& con, music::Music& music) : con_(con), music_(music) {}

  // ---- The menu: its entries, which the reader fills, and the choice.
  // The highlighted (and, on return from MENU, the chosen) entry; kept
  // between menus so the menu reopens on the last choice.
  std::int16_t MC = 1;
  std::array<MenuEntry, 41> MENUSTR{};  // menu entries 1..40, padded to one width; [0] unused

  // ---- Colour scheme: PC colour numbers 0-15, wrapped back into that range
  // where a key steps them; backgrounds 8-15 show as 0-7.
  std::int16_t MAINTEXT = 0;   // page text
  std::int16_t MAINBACK = 15;  // page background
  std::int16_t WINTEXT = 15;   // status-line and box text
  std::int16_t WINBACK = 1;    // status-line and box background
  std::int16_t BORDER = 10;    // box frames

  // Makes the whole screen the active window in the page colours; the
  // screen is not cleared and the cursor goes to (1, 1).
  void WHOLEWINDOW();
  // The highlighted menu entry's colours: WINBACK on WINTEXT.
  void REVERSE();
  // Box text's colours: WINTEXT on WINBACK.
  void FIX();

  // Draws a box for w x h cells of text at column x, row y: its area filled
  // in WINBACK, a double frame in BORDER from (x, y) to (x + w + 3,
  // y + h + 1) and a black shadow column left of it and row below it. Leaves
  // the box's inside (x + 1, y + 1)..(x + w + 3, y + h) active in WINTEXT.
  void WHOLEBOX(std::uint8_t x, std::uint8_t y, std::uint8_t w, std::uint8_t h);
  // Makes the text area of the box WHOLEBOX(x, y, w, h) active: w columns
  // from x + 2, h rows from y + 1.
  void TEXTWINDOW(std::uint8_t x, std::uint8_t y, std::uint8_t w, std::uint8_t h);
  // Writes `text` on row `row` of the active window, padded with blanks on
  // both sides (the odd one after it) to the window's width less one.
  void CENTERTEXT(int row, std::string_view text);
  // Draws a box at column x, row y holding entries 1..n of MENUSTR, each w
  // wide, with entry MC highlighted, and runs it: Up and Down move the
  // highlight (wrapping round), each key clicks, Enter chooses MC and Esc
  // chooses the last entry. Returns with MC chosen and the whole screen
  // active in the page colours.
  void MENU(std::uint8_t x, std::uint8_t y, std::uint8_t w, std::uint8_t n);

  // A double frame from column `left`, row `top` to column `right`, row
  // `bottom` (screen cells of the active window), in the current colours:
  // the top and bottom edges written left to right, the sides cell by cell.
  void draw_frame(int left, int top, int right, int bottom);

 private:
  // Paints entries 1..n in the menu box's inside, MC highlighted, and leaves
  // the cursor at the start of entry MC.
  void SHOWITEMS(int n);
  // Writes `count` copies of one character.
  void repeat(std::uint8_t ch, int count);

  console::Console& con_;  // the screen and keys everything is drawn on and read from
  music::Music& music_;    // the menu's key click
};

}  // namespace menumake
