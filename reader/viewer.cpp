#include <algorithm>

#include "reader/reader.h"

namespace reader {

using menumake::kNeutral;
using menumake::upcase;

void Reader::FIRSTINFO() {
  GETFIRST();
  MENUBAR();
  DC = LIMIT > 23 ? kPage : LIMIT;
  DISPLAY();
  music_.SOUNDDOWN();
}

// Keys are decoded by a fixed sequence of tests on U, each of which may
// rewrite U for the tests after it: Ctrl-key commands and plain letters
// become the scan codes of the extended keys they stand for.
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
    if (U == 5) U = 72;   // Ctrl-E: up
    if (U == 24) U = 80;  // Ctrl-X: down
    if (U == 18) U = 73;  // Ctrl-R: page up
    if (U == 11) {        // Ctrl-K X: leave
      U = upcase(con_.READKEY());
      if (U == 24 || U == 'X') U = 27;
    }
    if (U == 17) {  // Ctrl-Q R: start, Ctrl-Q C: end, Ctrl-Q F: search
      U = upcase(con_.READKEY());
      if (U == 18 || U == 'R') U = 71;
      if (U == 3 || U == 'C') U = 79;
      if (U == 6 || U == 'F') SEARCH();
    }
    if (U == 0) {
      U = con_.READKEY();
      extended_key();
    }
    wrap_page_colours();
    if (U == 72 && DC > kPage) --DC;
    if (U == 80 && DC < LIMIT) ++DC;
    if (U == 81) DC = std::min(DC + 23, LIMIT);
    if (U == 73) DC = DC > 47 ? DC - 23 : kPage;
    if (U == 71) {
      GETFIRST();
      DC = kPage;
    }
    if (U == 79) {
      WAIT();
      go_to_end();
      MENUBAR();
    }
    if (U > '0' && U <= '9') AUTOMATIC();
    if (U == 74) HELP();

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
  if (U == 59) HELP();
  if (U == 75 || U == 61) --kit_.MAINBACK;
  if (U == 77 || U == 62) ++kit_.MAINBACK;
  if (U == 63) --kit_.MAINTEXT;
  if (U == 64) ++kit_.MAINTEXT;
  if (U == 65) {
    --kit_.WINBACK;
    MENUBAR();
  }
  if (U == 66) {
    ++kit_.WINBACK;
    MENUBAR();
  }
  if (U == 67) {
    --kit_.WINTEXT;
    MENUBAR();
  }
  if (U == 68) {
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
