// The search of a book directory's chapter (SEARCH): the phrase asked for,
// the scan started, each match shown and "Nothing found." told.

#include <algorithm>

#include "console/pc_key.h"
#include "reader/match_scan.h"
#include "reader/reader.h"

namespace reader {

using menumake::upcase;

namespace {
// Lines of context shown above a match, when the window holds them.
constexpr int kMatchContext = 10;
// Where the match screen's key hints start on the status line.
constexpr int kMatchHintsColumn = 9;
}  // namespace

void Reader::SEARCH() {
  if (from_file()) {
    search_book();
    return;
  }
  GETFIRST();
  window.DC = 1;
  search.FOUND = false;
  ask_for_phrase();
  CHECKFORMATCH();
  discard_typeahead();
  U = menumake::kNeutral;
}

void Reader::ask_for_phrase() {
  con_.CLRSCR();
  kit_.WHOLEBOX(kPromptLeft, prompt_top(), kPromptWidth, kSearchPromptRows);
  kit_.TEXTWINDOW(kPromptLeft, prompt_top(), kPromptWidth, kSearchPromptRows);
  kit_.CENTERTEXT(1, "What are you looking for? ");
  con_.GOTOXY(1, 2);
  // The phrase is edited inside the box's second row; past the row's width
  // it scrolls sideways, and no more is taken than the phrase keeps.
  search.SEARCHSTR = con_.read_line(search.SEARCHSTR.capacity);
  for (std::size_t i = 0; i < search.SEARCHSTR.size(); ++i)
    search.SEARCHSTR[i] = static_cast<char>(upcase(static_cast<std::uint8_t>(search.SEARCHSTR[i])));
  kit_.WHOLEWINDOW();
  con_.CLRSCR();
  WAIT();
}

// Every column of every slot whose upper-cased character equals the phrase's
// first is tried in turn, left to right; an empty phrase equals nothing.
// Lines that cannot hold the phrase are passed over a block at a time.
void Reader::CHECKFORMATCH() {
  if (!scan_for_matches(*this)) return;
  announce_nothing_found();
}

void Reader::announce_nothing_found() {
  con_.CLRSCR();
  status_line("     Nothing found.                               Press any key to continue.", kit_.WINTEXT);
  music_.SOUNDDOWN();
  U = con_.READKEY();
  music_.SOUNDDOWN();
  music_.SOUNDUP();
  MENUBAR();
}

void Reader::SUBSEARCH() {
  const LineWindow::Line& line = window.slot(window.DC);
  // 1-based positions: character D of the phrase against column `column`.
  // HOLD is a column of the line, so at least 1.
  auto column = static_cast<std::size_t>(search.HOLD);
  for (std::size_t D = 2; D <= search.SEARCHSTR.size(); ++D) {
    ++column;
    if (column > line.size()) {
      search.FOUND = false;
      return;
    }
    const std::uint8_t CAPITALELEMENT = upcase(static_cast<std::uint8_t>(line[column - 1]));
    if (CAPITALELEMENT != static_cast<std::uint8_t>(search.SEARCHSTR[D - 1])) {
      search.FOUND = false;
      return;
    }
  }
  search.FOUND = true;
}

bool Reader::show_match() {
  const LineWindow& w = window;
  const int DC = w.DC;
  music_.TWINKLE();
  const int first = std::max(1, DC - kMatchContext);
  kit_.WHOLEWINDOW();
  con_.CLRSCR();
  for (int s = first; s < DC; ++s) con_.writeln(w.slot(s).view());
  // Every line holding a part of the match is reversed.
  const auto colours_for = [&](int s) {
    const bool in_match = s >= DC && s <= search.match_last_slot;
    con_.TEXTCOLOR(in_match ? kit_.MAINBACK : kit_.MAINTEXT);
    con_.TEXTBACKGROUND(in_match ? kit_.MAINTEXT : kit_.MAINBACK);
  };
  colours_for(DC);
  con_.writeln(w.slot(DC).view());
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);

  // The rows left below the cursor down to the page's last row: the whole
  // screen's zero-based bottom row is the page's last row counted from 1.
  search.STOP = (con_.WINDMAX() >> 8) - con_.WHEREY();
  if (DC + search.STOP > w.LIMIT) search.STOP = w.LIMIT - DC - 1;
  if (search.STOP > 0) {
    for (int s = DC + 1; s <= DC + search.STOP; ++s) {
      colours_for(s);
      con_.writeln(w.slot(s).view());
    }
    ++search.STOP;
    colours_for(DC + search.STOP);
    con_.write(w.slot(DC + search.STOP).view());
    con_.TEXTCOLOR(kit_.MAINTEXT);
    con_.TEXTBACKGROUND(kit_.MAINBACK);
  }

  con_.TEXTCOLOR(kit_.WINTEXT);
  con_.TEXTBACKGROUND(kit_.WINBACK);
  status_window();
  con_.CLRSCR();
  match_hints();
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
  page_window();

  discard_typeahead();
  U = menumake::kNeutral;
  U = con_.READKEY();
  return U == console::code::Enter;
}

void Reader::match_hints() {
  const auto write_blinking = [&](std::string_view text) {
    con_.TEXTCOLOR(kit_.WINTEXT + console::kBlink);
    con_.write(text);
    con_.TEXTCOLOR(kit_.WINTEXT);
  };
  if (!from_file()) {
    con_.GOTOXY(kMatchHintsColumn, 1);
    con_.write("Press [");
    write_blinking("Enter");
    con_.write("] to continue search. Press ");
    write_blinking("any other key");
    con_.write(" to cancel.");
    return;
  }
  // The chapter's title first, cut to the room the hints leave it; the
  // hints end a column before the status line's last.
  constexpr std::string_view kHints = "Press [Enter] to continue search. Other keys cancel.";
  const int hints_column = static_cast<int>(LineWindow::kLineColumns - kHints.size());
  const std::string title = chapter_title();
  con_.GOTOXY(2, 1);
  con_.write(std::string_view(title).substr(0, static_cast<std::size_t>(std::max(0, hints_column - 4))));
  con_.GOTOXY(hints_column, 1);
  con_.write("Press [");
  write_blinking("Enter");
  con_.write("] to continue search. ");
  write_blinking("Other keys");
  con_.write(" cancel.");
}

}  // namespace reader
