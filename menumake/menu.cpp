#include "menumake/menumake.h"

#include "console/pc_key.h"

namespace menumake {

void MenuMake::SHOWITEMS(int n) {
  FIX();
  for (int i = 1; i <= n; ++i) {
    if (i == MC) REVERSE();
    con_.GOTOXY(1, i);
    con_.write(MENUSTR[static_cast<std::size_t>(i)].view());
    FIX();
  }
  // The first cell of the highlighted entry: character 0 (a blank) in the
  // highlight's background; the cursor is left at the entry's start.
  con_.TEXTCOLOR(WINTEXT);
  con_.TEXTBACKGROUND(WINTEXT);
  con_.GOTOXY(1, MC);
  con_.write('\0');
  con_.GOTOXY(1, MC);
}

void MenuMake::MENU(std::uint8_t x, std::uint8_t y, std::uint8_t w, std::uint8_t n) {
  namespace code = console::code;
  std::uint8_t key = kNeutral;  // the key last read
  WHOLEBOX(x, y, w, n);
  SHOWITEMS(n);
  while (key != code::Enter) {
    key = upcase(con_.READKEY());
    if (key == code::Esc) {
      key = code::Enter;
      MC = n;
    }
    if (key == code::Extended) {
      // The scan code is upper-cased like a character: 'h' (104) as the
      // second code reads as Up.
      key = upcase(con_.READKEY());
      if (key == console::scan::Up) --MC;
      if (key == console::scan::Down) ++MC;
      if (MC > n) MC = 1;
      if (MC < 1) MC = n;
    }
    music_.PINK();
    SHOWITEMS(n);
  }
  con_.WINDOW(1, 1, con_.columns(), con_.rows());
  con_.TEXTCOLOR(MAINTEXT);
  con_.TEXTBACKGROUND(MAINBACK);
}

}  // namespace menumake
