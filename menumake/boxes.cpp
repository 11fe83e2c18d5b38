#include "menumake/menumake.h"

namespace menumake {

void MenuMake::repeat(std::uint8_t ch, int count) {
  for (int i = 0; i < count; ++i) con_.write(static_cast<char>(ch));
}

// The frame is w + 4 columns wide, one column wider than the area cleared
// under it; the shadow is a black column on the left and a black row below.
// The byte-sized arguments are widened to int before any sum, so nothing
// wraps: a box too near an edge asks for cells off the screen, and the
// console ignores those windows and cursor moves.
void MenuMake::draw_frame(int left, int top, int right, int bottom) {
  con_.GOTOXY(left, top);
  con_.write('\xC9');
  repeat(0xCD, right - left - 1);
  con_.write('\xBB');
  for (int row = top + 1; row < bottom; ++row) {
    con_.GOTOXY(left, row);
    con_.write('\xBA');
    con_.GOTOXY(right, row);
    con_.write('\xBA');
  }
  con_.GOTOXY(left, bottom);
  con_.write('\xC8');
  repeat(0xCD, right - left - 1);
  con_.write('\xBC');
}

void MenuMake::WHOLEBOX(std::uint8_t x, std::uint8_t y, std::uint8_t w, std::uint8_t h) {
  con_.TEXTCOLOR(BORDER);
  con_.TEXTBACKGROUND(WINBACK);
  con_.WINDOW(x, y, x + w + 2, y + h + 1);
  con_.CLRSCR();
  con_.WINDOW(1, 1, con_.columns(), con_.rows());

  draw_frame(x, y, x + w + 3, y + h + 1);

  con_.TEXTCOLOR(0);
  for (int i = 1; i <= h + 2; ++i) {
    con_.GOTOXY(x - 1, y + i);
    con_.write('\xDB');
  }
  con_.GOTOXY(x - 1, y + h + 2);
  repeat(0xDB, w + 4);

  con_.WINDOW(x + 1, y + 1, x + w + 3, y + h);
  con_.TEXTCOLOR(WINTEXT);
}

void MenuMake::TEXTWINDOW(std::uint8_t x, std::uint8_t y, std::uint8_t w, std::uint8_t h) {
  con_.WINDOW(x + 2, y + 1, x + w + 1, y + h);
}

void MenuMake::CENTERTEXT(int row, std::string_view text) {
  console::BoundedString<255> line(text);
  std::size_t n = (con_.WINDMAX() & 0xFF) - (con_.WINDMIN() & 0xFF);
  while (line.size() < n) {
    line.append(' ');
    if (line.size() < n) line.prepend(' ');
  }
  con_.GOTOXY(1, row);
  con_.write(line.view());
}

}  // namespace menumake
