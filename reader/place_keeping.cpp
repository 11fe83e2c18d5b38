// The place kept in a book opened from a file: each chapter opens again at
// the page it was left at in this run, and the book's last place is kept
// between runs when a store is given.

#include <algorithm>
#include <optional>

#include "reader/reader.h"

namespace reader {

std::int16_t Reader::entry_to_highlight(const std::vector<books::OutlineEntry>& level) const {
  const std::optional<std::size_t> latest = place_.book.latest();
  if (!latest) return 1;
  const std::optional<std::size_t> entry = books::entry_holding(level, *latest);
  return entry && *entry < books::config::kChapters ? static_cast<std::int16_t>(*entry + 1) : 1;
}

void Reader::recall_place() {
  if (place_.book.recall() && file_book_) kit_.MC = entry_to_highlight(file_book_->outline().entries);
}

bool Reader::open_at_kept_place() {
  place_.in_viewer = true;
  if (!from_file()) return false;
  const std::size_t number = menu.open_chapter;
  std::int64_t top = place_.book.top_line_of(number);
  if (top > 1) {
    WAIT();
    refit_window(top);
    const LineWindow& w = window;
    // A place past the chapter's end (kept by a reader that laid the book
    // out otherwise) is not used.
    if (w.LIMIT != LineWindow::kEndNotSeen && std::max<std::int64_t>(0, w.base()) + w.LIMIT < top) top = 1;
  }
  // Written as the chapter opens, so that a store that cannot be written is
  // told on this chapter's first page.
  place_.book.keep(number, top);
  place_.shown_chapter = number;
  place_.shown_top_line = top;
  if (top <= 1) return false;
  viewer.FIRSTTIME = false;
  music_.SOUNDUP();
  MENUBAR();
  place_.resume_page = true;
  return true;
}

void Reader::keep_place() {
  if (place_.shown_chapter) place_.book.keep(*place_.shown_chapter, place_.shown_top_line);
}

void Reader::keep_last_place() { end_note_ = place_.book.keep_last(); }

}  // namespace reader
