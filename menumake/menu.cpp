#include "menumake/menumake.h"

#include "console/pc_key.h"

namespace menumake {

void MenuMake::SHOWITEMS(int n) {
  FIX();
  for (int i = 1; i <= n; ++i) {
    if (i == MC) REVERSE();
    con_.GOTOXY(1, i);
    con_.write(MENUSTR[i].view());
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
  U = kNeutral;
  WHOLEBOX(x, y, w, n);
  SHOWITEMS(n);
  while (U != 13) {
    U = upcase(con_.READKEY());
    if (U == 27) {
      U = 13;
      MC = n;
    }
    if (U == 0) {
      // The scan code is upper-cased like a character: 'h' (104) as the
      // second code reads as Up.
      U = upcase(con_.READKEY());
      if (U == console::scan::Up) --MC;
      if (U == console::scan::Down) ++MC;
      if (MC > n) MC = 1;
      if (MC < 1) MC = n;
    }
    music_.PINK();
    SHOWITEMS(n);
  }
  con_.WINDOW(1, 1, 80, 25);
  con_.TEXTCOLOR(MAINTEXT);
  con_.TEXTBACKGROUND(MAINBACK);
}

}  // namespace menumake
