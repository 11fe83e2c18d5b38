#include "textbook/heading_list.h"

#include <utility>

namespace books::textbook {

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

void HeadingList::offer(std::uint64_t begin, std::string_view line, int roman) {
  if (roman != 0 && roman != 1 && roman != last_roman_ + 1) return;
  if (kept_.size() >= kMaxTextChapters) {
    // The text goes into the string the last one held.
    if (!last_past_cap_) last_past_cap_.emplace();
    last_past_cap_->begin = begin;
    last_past_cap_->line.assign(line);
    last_past_cap_->roman = roman;
    return;
  }
  offer(Heading{begin, std::string(line), roman});
}

std::vector<Heading> HeadingList::take_headings() {
  std::vector<Heading> kept = std::move(kept_);
  kept_.clear();
  if (roman_headings_ < 2) std::erase_if(kept, [](const Heading& h) { return h.roman != 0; });
  roman_headings_ = last_roman_ = 0;
  return kept;
}

}  // namespace books::textbook
