/*
 * Appends each character's PC bytes to a borrowed line, taking back the last one when a mark
 * composes with it.
 */
#include "text/pc_line.h"

#include <algorithm>

#include "console/pc_text.h"

namespace text {

void PcLineBuilder::add(char32_t code_point, std::size_t capacity) {
  if (last_ != 0 && console::is_combining_mark(code_point)) {
    const char32_t composed = console::compose(last_, code_point);
    if (composed == 0) return;
    out_.resize(std::min(out_.size(), last_at_));
    code_point = composed;
  } else {
    last_at_ = out_.size();
  }
  last_ = code_point;
  // A full line still updates last_, so a later mark joins the dropped character.
  if (out_.size() >= capacity) return;
  const console::PcText t = console::pc_text_for(code_point);
  out_.append(t.bytes, std::min<std::size_t>(t.size, capacity - out_.size()));
}

}  // namespace text
