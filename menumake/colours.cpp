/*
 * Loads the console's drawing colours from the scheme fields as they stand at the call;
 * WHOLEWINDOW also resets the active window.
 */
#include "menumake/menumake.h"

namespace menumake {

void MenuMake::WHOLEWINDOW() {
  con_.TEXTCOLOR(MAINTEXT);
  con_.TEXTBACKGROUND(MAINBACK);
  con_.WINDOW(1, 1, con_.columns(), con_.rows());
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
