/*
 * Maps characters to PC bytes immediately, replacing the last one's when a following mark composes
 * with it.
 */
#include "charset/pc_line.h"

#include <algorithm>

#include "charset/pc_text.h"

namespace charset {

void PcLineBuilder::add(char32_t code_point, std::size_t capacity) {
  if (last_ != 0 && charset::is_combining_mark(code_point)) {
    const char32_t composed = charset::compose(last_, code_point);
    if (composed == 0) return;
    // An "e" before U+0301 is removed here, then 0x82 appended.
    out_.resize(std::min(out_.size(), last_at_));
    code_point = composed;
  } else {
    last_at_ = out_.size();
  }
  // Recorded even at capacity, lest a mark join an earlier character.
  last_ = code_point;
  if (out_.size() >= capacity) return;
  const charset::PcText t = charset::pc_text_for(code_point);
  out_.append(t.bytes, std::min<std::size_t>(t.size, capacity - out_.size()));
}

}  // namespace charset
