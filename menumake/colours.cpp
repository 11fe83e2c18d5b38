#include "menumake/menumake.h"

namespace menumake {

void MenuMake::WHOLEWINDOW() {
  con_.TEXTCOLOR(MAINTEXT);
  con_.TEXTBACKGROUND(MAINBACK);
  con_.WINDOW(1, 1, 80, 25);
}

void MenuMake::REVERSE() {
  con_.TEXTCOLOR(WINBACK);
  con_.TEXTBACKGROUND(WINTEXT);
}

void MenuMake::FIX() {
  con_.TEXTCOLOR(WINTEXT);
  con_.TEXTBACKGROUND(WINBACK);
}

}  // namespace menumake
