// The viewer's autoscroll: a digit 1-9 moves the page down a line per step
// at that digit's speed until another key (AUTOMATIC, AUTO2).

#include "console/pc_key.h"
#include "reader/reader.h"

namespace reader {
namespace {

// Delay unit in milliseconds for the digits 1 to 9; a step waits ten units.
constexpr int kAmounts[10] = {0, 500, 250, 120, 60, 30, 15, 8, 4, 2};

}  // namespace

void Reader::AUTOMATIC() {
  while (U > '0' && U <= '9') {
    viewer.AMOUNT = kAmounts[U - '0'];
    AUTO2();
  }
  U = menumake::kNeutral;
}

// A key pressed during the delays ends this with U still the old digit; the
// next call finds the key at once and reads it, so a digit changes the speed
// and any other key stops the scrolling.
void Reader::AUTO2() {
  while (!con_.KEYPRESSED()) {
    ++window.DC;
    if (window.DC > window.forward_at()) {
      WAIT();
      GETMORE();
      MENUBAR();
    }
    music_.PINK();
    DOSOMETHING();
    show_where(false);
    // The page is drawn: a resize during the waits redraws it at once.
    screen_.viewing = true;
    for (int i = 0; i < 10; ++i) {
      con_.DELAY(viewer.AMOUNT);
      if (con_.KEYPRESSED()) {
        screen_.viewing = false;
        return;
      }
    }
    screen_.viewing = false;
  }
  U = menumake::upcase(con_.READKEY());
  if (U == console::code::Extended) U = menumake::upcase(con_.READKEY());
}

}  // namespace reader
