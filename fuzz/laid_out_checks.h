#pragma once
// What the EPUB targets require of a laid-out book, whichever way its file
// was made: a broken requirement aborts, which the fuzzer reports.

#include <cstdlib>
#include <string_view>

#include "books/epub_fill.h"

namespace fuzz {

inline void require(bool holds) {
  if (!holds) std::abort();
}

// LF-ended lines, none wider than the screen allows.
inline void require_fits(std::string_view text) {
  require(text.empty() || text.back() == '\n');
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    require(books::text_columns(text.substr(0, end)) <= books::max_line_columns);
    text.remove_prefix(end + 1);
  }
}

}  // namespace fuzz
