#include "text/line_index.h"

#include <algorithm>
#include <cassert>

namespace text {

std::optional<LineIndex::Entry> LineIndex::furthest(std::uint64_t current, std::uint64_t target) const {
  auto after = std::upper_bound(entries_.begin(), entries_.end(), target,
                                [](std::uint64_t line, const Entry& e) { return line < e.line; });
  if (after == entries_.begin()) return std::nullopt;
  const Entry& best = *(after - 1);
  if (best.line <= current) return std::nullopt;
  return best;
}

void LineIndex::clear() {
  entries_.clear();
  stride_ = kFirstStride;
  next_due_ = kFirstStride;
}

void LineIndex::remember(std::uint64_t line, std::uint64_t offset) {
  if (capacity_ == 0) return;
  while (entries_.size() >= capacity_) thin_out();
  // A jump can land past a due line (a position from tell() beyond the
  // remembered ones); then only the next multiple of the stride is due.
  if (line % stride_ != 0) {
    next_due_ = (line / stride_ + 1) * stride_;
    return;
  }
  assert(entries_.empty() || entries_.back().line < line);
  entries_.push_back({line, offset});
  next_due_ = line + stride_;
}

void LineIndex::thin_out() {
  stride_ *= 2;
  const std::uint64_t stride = stride_;
  std::erase_if(entries_, [stride](const Entry& e) { return e.line % stride != 0; });
}

}  // namespace text
