#include <algorithm>

#include "console/pc_key.h"
#include "reader/reader.h"

namespace reader {

using menumake::kNeutral;
using menumake::upcase;
namespace scan = console::scan;

void Reader::FIRSTINFO() {
  GETFIRST();
  MENUBAR();
  DC = LIMIT > 23 ? kPage : LIMIT;
  DISPLAY();
  music_.SOUNDDOWN();
}

// Keys are decoded by a fixed sequence of tests on U, each of which may
// rewrite U for the tests after it. The Ctrl-key commands are rewritten to
// the scan codes of the keys they stand for. Plain letters are not rewritten:
// an upper-case letter whose code equals a scan code ('H' is 72, Up's code)
// simply passes the test meant for that key, except where a letter test
// comes first and takes it: 'P' (80, Down's code) prints, 'Q' (81, PgDn's)
// leaves.
void Reader::DISPLAY() {
  if (LIMIT < 24) {
    music_.TWINKLE();
    DOSOMETHING();
  }
  if (LIMIT > 23) {
    DC = kPage;
    music_.TWINKLE();
    DOSOMETHING();
  }
  while (U != 27) {
    U = upcase(con_.READKEY());
    music_.PINK();

    if (U == 'P') {
      PRINTIT();
      U = kNeutral;
    }
    if (U == 'S') SEARCH();
    if (U == 'Q') return;
    if (U == 'T') music_.MUSICON = !music_.MUSICON;
    if (U == 5) U = scan::Up;      // Ctrl-E
    if (U == 24) U = scan::Down;   // Ctrl-X
    if (U == 18) U = scan::PgUp;   // Ctrl-R
    if (U == 11) {                 // Ctrl-K X: leave
      U = upcase(con_.READKEY());
      if (U == 24 || U == 'X') U = 27;
    }
    if (U == 17) {  // Ctrl-Q R: start, Ctrl-Q C: end, Ctrl-Q F: search
      U = upcase(con_.READKEY());
      if (U == 18 || U == 'R') U = scan::Home;
      if (U == 3 || U == 'C') U = scan::End;
      if (U == 6 || U == 'F') SEARCH();
    }
    if (U == 0) {
      U = con_.READKEY();
      extended_key();
    }
    wrap_page_colours();
    if (U == scan::Up && DC > kPage) --DC;
    if (U == scan::Down && DC < LIMIT) ++DC;
    if (U == scan::PgDn) DC = std::min(DC + 23, LIMIT);
    if (U == scan::PgUp) DC = DC > 47 ? DC - 23 : kPage;
    if (U == scan::Home) {
      GETFIRST();
      DC = kPage;
    }
    if (U == scan::End) {
      WAIT();
      go_to_end();
      MENUBAR();
    }
    if (U > '0' && U <= '9') AUTOMATIC();
    if (U == 'J') HELP();  // 74

    DOSOMETHING();
    if (DC > kForwardAt) {
      WAIT();
      GETMORE();
      MENUBAR();
    }
    if (DC < kBackAt) {
      WAIT();
      GETLESS();
      MENUBAR();
    }
  }
}

void Reader::extended_key() {
  if (U == scan::F1) HELP();
  if (U == scan::Left || U == scan::F3) --kit_.MAINBACK;
  if (U == scan::Right || U == scan::F4) ++kit_.MAINBACK;
  if (U == scan::F5) --kit_.MAINTEXT;
  if (U == scan::F6) ++kit_.MAINTEXT;
  if (U == scan::F7) {
    --kit_.WINBACK;
    MENUBAR();
  }
  if (U == scan::F8) {
    ++kit_.WINBACK;
    MENUBAR();
  }
  if (U == scan::F9) {
    --kit_.WINTEXT;
    MENUBAR();
  }
  if (U == scan::F10) {
    ++kit_.WINTEXT;
    MENUBAR();
  }
}

void Reader::wrap_page_colours() {
  menumake::wrap_colour(kit_.MAINTEXT);
  menumake::wrap_colour(kit_.MAINBACK);
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
}

}  // namespace reader
