#include "books/heading_list.h"

#include <utility>

namespace books {

void HeadingList::offer(Heading heading) {
  const int roman = heading.roman;
  // A Roman numeral alone counts when it goes on from the last one, or
  // starts again at I.
  if (roman != 0 && roman != 1 && roman != last_roman_ + 1) return;
  if (kept_.size() >= kMaxTextChapters) {
    last_past_cap_ = std::move(heading);
    return;
  }
  kept_.push_back(std::move(heading));
  if (roman != 0) {
    last_roman_ = roman;
    ++roman_headings_;
  }
}

std::vector<Heading> HeadingList::headings() const {
  if (roman_headings_ >= 2) return kept_;
  std::vector<Heading> kept;
  for (const Heading& h : kept_) {
    if (h.roman == 0) kept.push_back(h);
  }
  return kept;
}

}  // namespace books
