// The place kept in a book opened from a file: each chapter opens again at
// the page it was left at in this run, and the book's last place is kept
// between runs when a store is given.

#include <algorithm>
#include <optional>

#include "reader/reader.h"

namespace reader {

std::int16_t Reader::entry_to_highlight(const std::vector<books::OutlineEntry>& level) const {
  const std::optional<std::size_t> latest = places_.latest();
  if (!latest) return 1;
  const std::optional<std::size_t> entry = books::entry_holding(level, *latest);
  return entry && *entry < books::config::kChapters ? static_cast<std::int16_t>(*entry + 1) : 1;
}

void Reader::recall_place() {
  if (places_.recall() && file_book_) kit_.MC = entry_to_highlight(file_book_->outline().entries);
}

bool Reader::open_at_kept_place() {
  in_viewer_ = true;
  if (!from_file()) return false;
  const std::size_t number = open_chapter_;
  std::int64_t top = places_.top_line_of(number);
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
  places_.keep(number, top);
  shown_chapter_ = number;
  shown_top_line_ = top;
  if (top <= 1) return false;
  FIRSTTIME = false;
  music_.SOUNDUP();
  MENUBAR();
  resume_page_ = true;
  return true;
}

void Reader::keep_place() {
  if (shown_chapter_) places_.keep(*shown_chapter_, shown_top_line_);
}

}  // namespace reader
