/*
 * Tells whether laid-out text has a line wider than the screen, and rebuilds one chapter's text
 * from its byte ranges in the book's file.
 */
#include "book/laid_out_book.h"

#include <sys/types.h>

#include "base/read_fully.h"
#include "charset/columns.h"
#include "text/line_rules.h"

namespace books {

bool has_long_line(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // The cheap byte count comes first, so only a line of more than kWrapColumns bytes is measured
    // in columns.
    if (end - start > text::kWrapColumns && charset::wider_than(text.substr(start, end - start), text::kWrapColumns))
      return true;
    start = end + 1;
  }
  return false;
}

std::string chapter_text(const LaidOutFileBook& book, const ChapterRange& chapter) {
  std::string text;
  const auto append = [&](std::uint64_t begin, std::uint64_t end) {
    text += base::read_string(book.text.get(), begin, static_cast<std::size_t>(end - begin));
  };
  append(chapter.begin, chapter.end);
  for (const ByteRange& part : chapter.more) {
    text += '\n';
    append(part.begin, part.end);
  }
  return text;
}

}  // namespace books
