#include <algorithm>

#include "reader/match_scan.h"
#include "reader/reader.h"

namespace reader {

using menumake::upcase;

void Reader::SEARCH() {
  GETFIRST();
  DC = 1;
  FOUND = false;
  con_.CLRSCR();
  kit_.WHOLEBOX(10, 5, 60, 2);
  kit_.TEXTWINDOW(10, 5, 60, 2);
  kit_.CENTERTEXT(1, "What are you looking for? ");
  con_.GOTOXY(1, 2);
  // The phrase is edited inside the box's second row; past the row's width
  // it scrolls sideways, and no more is taken than the phrase keeps.
  SEARCHSTR = con_.read_line(SEARCHSTR.capacity);
  for (std::size_t i = 0; i < SEARCHSTR.size(); ++i)
    SEARCHSTR[i] = static_cast<char>(upcase(static_cast<std::uint8_t>(SEARCHSTR[i])));
  kit_.WHOLEWINDOW();
  con_.CLRSCR();
  WAIT();
  CHECKFORMATCH();
  discard_typeahead();
  U = menumake::kNeutral;
}

// Every column of every slot whose upper-cased character equals the phrase's
// first is tried in turn, left to right; an empty phrase equals nothing.
// Lines that cannot hold the phrase are passed over a block at a time.
void Reader::CHECKFORMATCH() {
  if (!scan_for_matches(*this, ScanMode::kPassOverBlocks)) return;

  con_.CLRSCR();
  status_line("     Nothing found.                               Press any key to continue.", kit_.WINTEXT);
  music_.SOUNDDOWN();
  U = con_.READKEY();
  music_.SOUNDDOWN();
  music_.SOUNDUP();
  MENUBAR();
}

void Reader::SUBSEARCH() {
  FOUND = true;
  D = 1;
  kit_.TEMP = static_cast<std::int16_t>(HOLD);
  const int length = static_cast<int>(THING[DC].size());
  while (D < static_cast<int>(SEARCHSTR.size())) {
    ++D;
    ++kit_.TEMP;
    if (kit_.TEMP > length) {
      FOUND = false;
      return;
    }
    CAPITALELEMENT = upcase(static_cast<std::uint8_t>(THING[DC][kit_.TEMP - 1]));
    if (CAPITALELEMENT != static_cast<std::uint8_t>(SEARCHSTR[D - 1])) {
      FOUND = false;
      return;
    }
  }
  FOUND = true;
}

bool Reader::show_match() {
  music_.TWINKLE();
  START = std::max(1, DC - 10);
  kit_.WHOLEWINDOW();
  con_.CLRSCR();
  for (int s = START; s < DC; ++s) con_.writeln(THING[s].view());
  con_.TEXTCOLOR(kit_.MAINBACK);
  con_.TEXTBACKGROUND(kit_.MAINTEXT);
  con_.writeln(THING[DC].view());
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);

  STOP = (con_.WINDMAX() >> 8) - con_.WHEREY();
  if (DC + STOP > LIMIT) STOP = LIMIT - DC - 1;
  if (STOP > 0) {
    for (int s = DC + 1; s <= DC + STOP; ++s) con_.writeln(THING[s].view());
    ++STOP;
    con_.write(THING[DC + STOP].view());
  }

  con_.TEXTCOLOR(kit_.WINTEXT);
  con_.TEXTBACKGROUND(kit_.WINBACK);
  con_.WINDOW(1, 25, 80, 25);
  con_.CLRSCR();
  con_.GOTOXY(9, 1);
  con_.write("Press [");
  con_.TEXTCOLOR(kit_.WINTEXT + 128);
  con_.write("Enter");
  con_.TEXTCOLOR(kit_.WINTEXT);
  con_.write("] to continue search. Press ");
  con_.TEXTCOLOR(kit_.WINTEXT + 128);
  con_.write("any other key");
  con_.TEXTCOLOR(kit_.WINTEXT);
  con_.write(" to cancel.");
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
  con_.WINDOW(1, 1, 80, 24);

  discard_typeahead();
  U = menumake::kNeutral;
  U = con_.READKEY();
  return U == 13;
}

}  // namespace reader
