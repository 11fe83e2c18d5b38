// The viewer: a chapter shown (FIRSTINFO) and its key loop (DISPLAY), with
// the key table, the movement keys and the colour keys.

#include <algorithm>

#include "console/pc_key.h"
#include "reader/reader.h"

namespace reader {

using menumake::kNeutral;
using menumake::upcase;
namespace code = console::code;
namespace scan = console::scan;

void Reader::FIRSTINFO() {
  use_page_screen();
  if (!open_at_kept_place()) {
    GETFIRST();
    MENUBAR();
    window.DC = window.LIMIT >= window.page() ? window.page() : window.LIMIT;
  }
  DISPLAY();
  keep_place();
  place_.in_viewer = false;
  place_.shown_chapter.reset();
  music_.SOUNDDOWN();
}

// The key table. Keys are decoded by a fixed sequence of tests on U, each of
// which may rewrite U for the tests after it:
//   'P' prints, 'S' searches, 'N' searches again (a book made from a file),
//   'Q' leaves at once, 'T' flips the sound;
//   Ctrl-E, Ctrl-X, Ctrl-R become the scan codes of Up, Down, PgUp;
//   Ctrl-K X leaves (U becomes Esc); Ctrl-Q R, C become Home, End and
//   Ctrl-Q F searches (the second key with or without Ctrl);
//   an extended key becomes its scan code (F1 help, colour keys);
//   then the movement tests on the scan codes, the digits and 'J' (help).
// Plain letters are not rewritten: an upper-case letter whose code equals a
// scan code simply passes the test meant for that key ('H' is Up, 'I' PgUp,
// 'G' Home, 'O' End, 'K' and 'M' Left and Right), except where a letter test
// comes first and takes it: 'P' (Down's code) prints and 'Q' (PgDn's) leaves.
// PgDn itself passes the 'Q' test only because its scan code is read after
// that test, while U still holds code::Extended.
static_assert(scan::PgDn == 'Q' && scan::Down == 'P', "the letter tests must come before the scan-code read");

void Reader::DISPLAY() {
  const bool resumed = std::exchange(place_.resume_page, false);
  if (window.LIMIT < window.page()) {
    music_.TWINKLE();
    DOSOMETHING();
  }
  if (window.LIMIT >= window.page()) {
    if (!resumed) window.DC = window.page();
    music_.TWINKLE();
    DOSOMETHING();
  }
  show_where(false);
  // Each pass reads a key (the screen reaches the terminal there), applies
  // the key table, redraws the page ending at DC and moves the window when
  // DC passed a threshold.
  while (U != code::Esc) {
    // A resize while another screen showed (help, a prompt) takes effect here.
    fit_page();
    screen_.viewing = true;
    U = upcase(con_.READKEY());
    screen_.viewing = false;
    // = and Ctrl-G, which the key table passes by, show where the page is.
    const bool where_asked = U == '=' || U == code::ctrl('G');
    music_.PINK();

    if (U == 'P') {
      PRINTIT();
      U = kNeutral;
    }
    if (U == 'S') SEARCH();
    // No test after it reads 'N' (78 is no scan code the key table uses).
    if (U == 'N' && from_file()) search_again();
    if (U == 'Q') return;
    if (U == 'T') music_.MUSICON = !music_.MUSICON;
    if (U == code::ctrl('E')) U = scan::Up;
    if (U == code::ctrl('X')) U = scan::Down;
    if (U == code::ctrl('R')) U = scan::PgUp;
    if (U == code::ctrl('K')) {
      U = upcase(con_.READKEY());
      if (U == code::ctrl('X') || U == 'X') U = code::Esc;
    }
    if (U == code::ctrl('Q')) {
      U = upcase(con_.READKEY());
      if (U == code::ctrl('R') || U == 'R') U = scan::Home;
      if (U == code::ctrl('C') || U == 'C') U = scan::End;
      if (U == code::ctrl('F') || U == 'F') SEARCH();
    }
    if (U == code::Extended) {
      U = con_.READKEY();
      extended_key();
    }
    wrap_page_colours();
    move_by_key();
    if (U > '0' && U <= '9') AUTOMATIC();
    if (U == 'J') HELP();

    DOSOMETHING();
    if (window.DC > window.forward_at()) {
      WAIT();
      GETMORE();
      MENUBAR();
    }
    if (window.DC < window.back_at()) {
      WAIT();
      GETLESS();
      MENUBAR();
    }
    show_where(where_asked);
  }
}

void Reader::move_by_key() {
  LineWindow& w = window;
  if (U == scan::Up && w.DC > w.page()) --w.DC;
  if (U == scan::Down && w.DC < w.LIMIT) ++w.DC;
  if (U == scan::PgDn) w.DC = std::min(w.DC + w.page_step(), w.LIMIT);
  if (U == scan::PgUp) page_up();
  if (U == scan::Home) {
    GETFIRST();
    w.DC = w.page();
  }
  if (U == scan::End) {
    WAIT();
    go_to_end();
    MENUBAR();
  }
}

// PgUp. The page of the 80 x 25 screen, kPage rows (also the classic screen
// on any terminal, and a terminal of another width but 25 rows, as the page
// is always 80 columns), keeps the classic rule as it stands: never above the
// window's first page, a step that would not leave DC below it lands there,
// and the key loop then moves the window back with that page kept. At any
// other page height that rule cuts a step short every few pages, where the
// window's shift and the page steps do not fit; there the page moves up a
// page less one line wherever the chapter has lines above, the window moving
// back first (GETLESS, as often as the step needs) when the step would reach
// above slot 1. At the chapter's first page it stays.
void Reader::page_up() {
  LineWindow& w = window;
  if (w.page() == LineWindow::kPage) {
    w.DC = w.DC > w.page() + w.page_step() ? w.DC - w.page_step() : w.page();
    return;
  }
  while (w.DC - w.page_step() < w.page() && w.LESS) {
    WAIT();
    GETLESS();
    MENUBAR();
  }
  w.DC = std::max(w.DC - w.page_step(), w.page());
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
