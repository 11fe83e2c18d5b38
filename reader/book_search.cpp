// The search of a book made from a file: from the current page through the
// chapters that follow it to the book's end, then, when the reader asks for
// it, from the book's start back to where it began; a phrase is found across
// the line ends of a paragraph. A search that finds nothing more returns to
// the page it began on.

#include "book/book_config.h"
#include "console/pc_key.h"
#include "reader/match_scan.h"
#include "reader/reader.h"
#include "text/blanks.h"
#include "charset/utf8_decode.h"

namespace reader {

std::vector<Reader::ReadingChapter> Reader::reading_order() const {
  std::vector<ReadingChapter> chapters;
  if (outline_ && menu_level_) {
    // A book with parts: every chapter of the outline, each with its entry
    // when the menu on screen lists it.
    for (const books::OutlineEntry* chapter : books::chapters_of(*outline_)) {
      std::int16_t entry = 0;
      for (std::size_t i = 0; i < menu_level_->size(); ++i)
        if (&(*menu_level_)[i] == chapter) entry = static_cast<std::int16_t>(i + 1);
      chapters.push_back({entry, charset::pc_text_of_line(chapter->title), chapter->file});
    }
    return chapters;
  }
  for (int entry = 1; entry < TOTAL; ++entry) {
    if (FILENAME[entry] == books::config::kConfigName) continue;
    chapters.push_back({static_cast<std::int16_t>(entry), std::string(text::trim_padding(kit_.MENUSTR[entry].view())),
                        full_name[entry].str()});
  }
  return chapters;
}

std::size_t Reader::open_chapter_index(const std::vector<ReadingChapter>& chapters) const {
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    if (chapters[i].file == full_name[CC].view()) return i;
  }
  return 0;
}

void Reader::use_chapter(const ReadingChapter& c) {
  CC = c.entry;
  if (CC == 0) {
    full_name[0] = c.file;
    FILENAME[0] = full_name[0].view();
    kit_.MENUSTR[0] = c.title;
  }
}

void Reader::search_book() {
  const std::int64_t top = top_line();
  const BookPlace origin{open_chapter_index(reading_order()), top, 1};
  ask_for_phrase();
  search_book_from(origin, top);
  discard_typeahead();
  U = menumake::kNeutral;
}

void Reader::search_again() {
  if (SEARCHSTR.size() == 0) {
    search_book();
    return;
  }
  const std::int64_t top = top_line();
  BookPlace origin{open_chapter_index(reading_order()), top, 1};
  if (last_match && last_match->chapter == origin.chapter && last_match->line >= top &&
      last_match->line <= bottom_line()) {
    origin = *last_match;
    ++origin.column;
  }
  WAIT();
  search_book_from(origin, top);
  discard_typeahead();
  U = menumake::kNeutral;
}

void Reader::search_book_from(const BookPlace& origin, std::int64_t top) {
  const std::vector<ReadingChapter> chapters = reading_order();
  if (chapters.empty()) return;
  // Scans chapter i within `span`; false when the reader stopped at a match,
  // which is then the place N goes on from.
  const auto scan = [&](std::size_t i, const ScanSpan& span) {
    if (scan_for_matches(*this, ScanMode::kPassOverBlocks, PhraseRule::kAcrossLineEnds, span)) return true;
    last_match = BookPlace{i, match_line, HOLD};
    kit_.MC = CC;
    return false;
  };
  const int first_slot = static_cast<int>(origin.line - std::max<std::int64_t>(0, window.base()));
  for (std::size_t i = origin.chapter; i < chapters.size(); ++i) {
    const bool here = i == origin.chapter;
    if (!here && !open_chapter_for_search(chapters[i])) continue;
    if (!scan(i, here ? ScanSpan{.first_slot = first_slot, .first_column = origin.column} : ScanSpan{})) return;
  }
  const bool began_at_start = origin == BookPlace{};
  if (!began_at_start) {
    if (!offer_search_from_start()) {
      return_to_page(chapters[origin.chapter], top);
      return;
    }
    for (std::size_t i = 0; i <= origin.chapter; ++i) {
      if (!open_chapter_for_search(chapters[i])) continue;
      ScanSpan span;
      if (i == origin.chapter) {
        span.end_line = origin.line;
        span.end_column = origin.column;
      }
      if (!scan(i, span)) return;
    }
  }
  announce_nothing_found();
  return_to_page(chapters[origin.chapter], top);
}

bool Reader::open_chapter_for_search(const ReadingChapter& c) {
  const books::OpenedFile file = books::open_chapter_file(book_, c.file);
  if (!file.ok()) return false;
  use_chapter(c);
  INFILE.attach(file.fd, file.rules);
  // A book of many short chapters is mostly passed over here, a chapter
  // at a time, without loading a window of each.
  if (!chapter_may_match(*this, PhraseRule::kAcrossLineEnds)) return false;
  FIRSTTIME = false;
  GETFIRST();
  WAIT();
  return true;
}

void Reader::return_to_page(const ReadingChapter& c, std::int64_t top) {
  if (full_name[CC].view() != c.file) {
    const books::OpenedFile file = books::open_chapter_file(book_, c.file);
    // The chapter opened when the search began; should it open no more,
    // the reader stays where the search ended.
    if (!file.ok()) return;
    use_chapter(c);
    INFILE.attach(file.fd, file.rules);
  }
  kit_.MC = CC;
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
