// The line window's loads and moves over the chapter: the first load
// (GETFIRST), forward and back by kShift lines (GETMORE, GETLESS), to the
// end, and a load that puts a given line on the page's top row.

#include <algorithm>
#include <cassert>

#include "reader/reader.h"

namespace reader {

void Reader::GETFIRST() {
  WAIT();
  window.LIMIT = LineWindow::kEndNotSeen;
  window.LESS = false;
  window.DC = 0;
  INFILE.rewind();
  for (;;) {
    if (INFILE.eof()) {
      window.LIMIT = window.DC;
      window.FILECOUNT = window.DC;
      window.MORE = false;
      MENUBAR();
      return;
    }
    ++window.DC;
    read_into(window.slot(window.DC));
    if (window.DC == window.page() && viewer.FIRSTTIME) FIRSTDISPLAY();
    if (window.DC >= window.slots()) {
      window.MORE = true;
      window.FILECOUNT = window.DC;
      MENUBAR();
      return;
    }
  }
}

void Reader::FIRSTDISPLAY() {
  music_.SOUNDUP();
  viewer.FIRSTTIME = false;
  page_window();
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
  con_.CLRSCR();
  for (int s = 1; s < window.DC; ++s) con_.writeln(window.slot(s).view());
  con_.write(window.slot(window.DC).view());
  // The rest of the window loads before the program next waits; the reader
  // is to see the first page meanwhile.
  con_.flush();
}

void Reader::GETMORE() {
  if (!window.MORE) return;
  const int slots = window.slots();
  window.LESS = true;
  window.DC -= LineWindow::kShift;
  window.FILECOUNT += LineWindow::kShift;
  // Also when the end comes early: the window's base stays a multiple of kShift.
  assert(window.problem().empty());
  for (int s = LineWindow::kShift + 1; s <= slots; ++s) window.slot(s - LineWindow::kShift) = window.slot(s);
  for (int s = slots - LineWindow::kShift + 1; s <= slots; ++s) {
    if (INFILE.eof()) {
      window.MORE = false;
      window.LIMIT = s - 1;
      MENUBAR();
      discard_typeahead();
      return;
    }
    read_into(window.slot(s));
  }
  window.MORE = true;
  discard_typeahead();
}

void Reader::GETLESS() {
  if (!window.LESS) return;
  window.MORE = true;
  const std::int64_t before = window.base();
  const int back = before > LineWindow::kShift ? LineWindow::kShift : static_cast<int>(before);
  window.LESS = before > LineWindow::kShift;
  window.FILECOUNT = before - back;
  // The file remembers where earlier lines start, so this skip costs the same
  // near the start of a chapter as ten million lines in.
  INFILE.rewind();
  INFILE.skip_lines(static_cast<std::uint64_t>(window.FILECOUNT));
  for (int s = 1; s <= window.slots(); ++s) read_into(window.slot(s));
  window.FILECOUNT += window.slots();
  window.DC += back;
  window.LIMIT = LineWindow::kEndNotSeen;
  discard_typeahead();
  assert(window.problem().empty());
}

// Moving DC one line at a time to LIMIT, with a forward move whenever it
// passes forward_at(), ends with the window's base at the first multiple of
// kShift past the current one whose window reaches beyond the chapter's last
// line. The chapter is counted a block at a time instead, the window before
// that last move is loaded, and the last move is made as the loop would make
// it. A file whose lines are not its plain bytes is walked line by line, as
// its raw count may not be its lines.
void Reader::go_to_end() {
  const int slots = window.slots();
  if (INFILE.plain_bytes() && window.MORE && window.DC < window.LIMIT) {
    const std::int64_t base = window.base();
    const std::int64_t lines = window.FILECOUNT + static_cast<std::int64_t>(INFILE.count_lines_to_end());
    const std::int64_t moves = (lines - base - slots) / LineWindow::kShift + 1;
    const std::int64_t last_base = base + LineWindow::kShift * moves;
    INFILE.rewind();
    INFILE.skip_lines(static_cast<std::uint64_t>(last_base - LineWindow::kShift));
    for (int s = 1; s <= slots; ++s) read_into(window.slot(s));
    window.FILECOUNT = last_base - LineWindow::kShift + slots;
    window.DC = window.forward_at() + 1;
    GETMORE();
  }
  while (window.DC < window.LIMIT) {
    ++window.DC;
    if (window.DC > window.forward_at()) GETMORE();
  }
}

void Reader::load_window_at(std::int64_t base) {
  LineWindow& w = window;
  INFILE.rewind();
  INFILE.skip_lines(static_cast<std::uint64_t>(base));
  int read = 0;
  while (read < w.slots() && !INFILE.eof()) read_into(w.slot(++read));
  w.MORE = read == w.slots();
  w.LIMIT = w.MORE ? LineWindow::kEndNotSeen : read;
  w.LESS = base > 0;
  w.FILECOUNT = base == 0 && !w.MORE ? read : base + w.slots();
}

// The base is the multiple of kShift that puts `top` in slot 2 or later, so
// that DC lands between the move thresholds. When the chapter ends so soon
// after that base that the window would hold less than a forward move
// leaves, the window one move earlier is loaded instead: it is the one a
// forward move to the end would have left.
void Reader::refit_window(std::int64_t top) {
  LineWindow& w = window;
  const std::int64_t shift = LineWindow::kShift;
  std::int64_t base = top >= 2 ? shift * ((top - 2) / shift) : 0;
  load_window_at(base);
  if (!w.MORE && base > 0 && w.LIMIT < w.slots() - LineWindow::kShift) {
    base -= shift;
    load_window_at(base);
  }
  const std::int64_t bottom = top - base + w.page() - 1;
  w.DC = static_cast<int>(std::min<std::int64_t>(bottom, w.LIMIT));
  if (w.LIMIT >= w.page()) w.DC = std::max(w.DC, w.page());
  assert(w.problem().empty());
}

}  // namespace reader
