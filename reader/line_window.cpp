#include <cassert>

#include "reader/reader.h"

namespace reader {

// Invariant of the window over a chapter longer than it: slot s holds chapter
// line FILECOUNT - 400 + s, and the lines before slot 1 are a multiple of 300.

void Reader::GETFIRST() {
  WAIT();
  LIMIT = kEndNotSeen;
  LESS = false;
  DC = 0;
  INFILE.rewind();
  for (;;) {
    if (INFILE.eof()) {
      LIMIT = DC;
      FILECOUNT = DC;
      MORE = false;
      MENUBAR();
      return;
    }
    ++DC;
    read_into(THING[DC]);
    if (DC == kPage && FIRSTTIME) FIRSTDISPLAY();
    if (DC >= kSlots) {
      MORE = true;
      FILECOUNT = DC;
      MENUBAR();
      return;
    }
  }
}

void Reader::FIRSTDISPLAY() {
  music_.SOUNDUP();
  FIRSTTIME = false;
  con_.WINDOW(1, 1, 80, 24);
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
  con_.CLRSCR();
  for (int s = 1; s < DC; ++s) con_.writeln(THING[s].view());
  con_.write(THING[DC].view());
  // The rest of the window loads before the program next waits; the reader
  // is to see the first page meanwhile.
  con_.flush();
}

void Reader::GETMORE() {
  if (!MORE) return;
  LESS = true;
  DC -= kShift;
  FILECOUNT += kShift;
  // Also when the end comes early: the window's base stays a multiple of 300.
  assert((FILECOUNT - kSlots) % kShift == 0);
  for (int s = kShift + 1; s <= kSlots; ++s) THING[s - kShift] = THING[s];
  for (int s = kSlots - kShift + 1; s <= kSlots; ++s) {
    if (INFILE.eof()) {
      MORE = false;
      LIMIT = s - 1;
      MENUBAR();
      discard_typeahead();
      return;
    }
    read_into(THING[s]);
  }
  MORE = true;
  discard_typeahead();
}

void Reader::GETLESS() {
  if (!LESS) return;
  MORE = true;
  const std::int64_t before = FILECOUNT - kSlots;
  if (before > kShift) {
    REDUCE = kShift;
    LESS = true;
  } else {
    REDUCE = static_cast<int>(before);
    LESS = false;
  }
  FILECOUNT = before - REDUCE;
  // The file remembers where earlier lines start, so this skip costs the same
  // near the start of a chapter as ten million lines in.
  INFILE.rewind();
  INFILE.skip_lines(static_cast<std::uint64_t>(FILECOUNT));
  for (int s = 1; s <= kSlots; ++s) read_into(THING[s]);
  FILECOUNT += kSlots;
  DC += REDUCE;
  LIMIT = kEndNotSeen;
  discard_typeahead();
  assert((FILECOUNT - kSlots) % kShift == 0);
}

// Moving DC one line at a time to LIMIT, with a forward move whenever it
// passes 375, ends with the window's base at the first multiple of 300 past
// the current one whose window reaches beyond the chapter's last line. The
// chapter is counted a block at a time instead, the window before that last
// move is loaded, and the last move is made as the loop would make it. A
// file whose lines are not its plain bytes is walked line by line, as its
// raw count may not be its lines.
void Reader::go_to_end() {
  if (INFILE.plain_bytes() && MORE && DC < LIMIT) {
    const std::int64_t base = FILECOUNT - kSlots;
    const std::int64_t lines = FILECOUNT + static_cast<std::int64_t>(INFILE.count_lines_to_end());
    const std::int64_t moves = (lines - base - kSlots) / kShift + 1;
    const std::int64_t last_base = base + kShift * moves;
    INFILE.rewind();
    INFILE.skip_lines(static_cast<std::uint64_t>(last_base - kShift));
    for (int s = 1; s <= kSlots; ++s) read_into(THING[s]);
    FILECOUNT = last_base - kShift + kSlots;
    DC = kForwardAt + 1;
    GETMORE();
  }
  while (DC < LIMIT) {
    ++DC;
    if (DC > kForwardAt) GETMORE();
  }
}

}  // namespace reader
