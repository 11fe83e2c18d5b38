// The search of a book made from a file: from the current page through the
// chapters that follow it to the book's end, then, when the reader asks for
// it, from the book's start back to where it began; a phrase is found across
// the line ends of a paragraph. A search that finds nothing more returns to
// the page it began on, as does one stopped by a key pressed while it scans.

#include "console/pc_key.h"
#include "reader/match_scan.h"
#include "reader/reader.h"

namespace reader {

void Reader::search_book() {
  const std::int64_t top = window.top_line();
  const BookPlace origin{menu.open_chapter, top, 1};
  ask_for_phrase();
  search_book_from(origin, top);
  discard_typeahead();
  U = menumake::kNeutral;
}

void Reader::search_again() {
  if (search.SEARCHSTR.size() == 0) {
    search_book();
    return;
  }
  const std::int64_t top = window.top_line();
  BookPlace origin{menu.open_chapter, top, 1};
  if (search.last_match && search.last_match->chapter == origin.chapter && search.last_match->line >= top &&
      search.last_match->line <= window.bottom_line()) {
    origin = *search.last_match;
    ++origin.column;
  }
  WAIT();
  search_book_from(origin, top);
  discard_typeahead();
  U = menumake::kNeutral;
}

void Reader::search_book_from(const BookPlace& origin, std::int64_t top) {
  const std::size_t chapters = file_book_->chapter_count();
  if (chapters == 0) return;
  search.stopped = false;
  // A stopped search goes back to the page it began on; the viewer's status
  // line then says so (show_where), until the next key.
  const auto stop = [&] { return_to_page(origin.chapter, top); };
  // Scans chapter i within `span`; false when the reader stopped at a match,
  // which is then the place N goes on from.
  const auto scan = [&](std::size_t i, const ScanSpan& span) {
    if (scan_for_matches(*this, PhraseRule::kAcrossLineEnds, span)) return true;
    search.last_match = BookPlace{i, search.match_line, search.HOLD};
    return false;
  };
  const int first_slot = static_cast<int>(origin.line - std::max<std::int64_t>(0, window.base()));
  for (std::size_t i = origin.chapter; i < chapters; ++i) {
    if (search_stop_pressed()) return stop();
    const bool here = i == origin.chapter;
    if (!here && !open_chapter_for_search(i)) continue;
    if (!scan(i, here ? ScanSpan{.first_slot = first_slot, .first_column = origin.column} : ScanSpan{})) return;
  }
  if (search.stopped) return stop();
  const bool began_at_start = origin == BookPlace{};
  if (!began_at_start) {
    if (!offer_search_from_start()) {
      return_to_page(origin.chapter, top);
      return;
    }
    for (std::size_t i = 0; i <= origin.chapter; ++i) {
      if (search_stop_pressed()) return stop();
      if (!open_chapter_for_search(i)) continue;
      ScanSpan span;
      if (i == origin.chapter) {
        span.end_line = origin.line;
        span.end_column = origin.column;
      }
      if (!scan(i, span)) return;
    }
    if (search.stopped) return stop();
  }
  announce_nothing_found();
  return_to_page(origin.chapter, top);
}

bool Reader::search_stop_pressed() {
  if (!search.stopped && con_.KEYPRESSED()) {
    read_whole_key();
    search.stopped = true;
  }
  return search.stopped;
}

bool Reader::open_chapter_for_search(std::size_t c) {
  const books::OpenedFile file = file_book_->open_chapter(c);
  if (!file.ok()) return false;
  menu.open_chapter = c;
  INFILE.attach(file.fd, file.rules);
  // A book of many short chapters is mostly passed over here, a chapter
  // at a time, without loading a window of each.
  if (!chapter_may_match(*this, PhraseRule::kAcrossLineEnds) || search.stopped) return false;
  viewer.FIRSTTIME = false;
  GETFIRST();
  WAIT();
  return true;
}

void Reader::return_to_page(std::size_t c, std::int64_t top) {
  if (menu.open_chapter != c) {
    const books::OpenedFile file = file_book_->open_chapter(c);
    // The chapter opened when the search began; should it open no more,
    // the reader stays where the search ended.
    if (!file.ok()) return;
    menu.open_chapter = c;
    INFILE.attach(file.fd, file.rules);
  }
  refit_window(top);
  MENUBAR();
}

bool Reader::offer_search_from_start() {
  con_.CLRSCR();
  status_line("     Nothing found.  Press [Enter] to search on from the book's start.", kit_.WINTEXT);
  music_.SOUNDDOWN();
  discard_typeahead();
  U = con_.READKEY();
  if (U != console::code::Enter) {
    music_.SOUNDUP();
    MENUBAR();
    return false;
  }
  WAIT();
  return true;
}

}  // namespace reader
