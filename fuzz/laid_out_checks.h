#pragma once
// What the EPUB targets require of a laid-out book, whichever way its file
// was made: a broken requirement aborts, which the fuzzer reports.

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "epub/epub_fill.h"
#include "book/laid_out_book.h"
#include "book/outline.h"
#include "book/section_title.h"
#include "charset/columns.h"

namespace fuzz {

inline void require(bool holds) {
  if (!holds) std::abort();
}

// LF-ended lines, none wider than the screen allows.
inline void require_fits(std::string_view text) {
  require(text.empty() || text.back() == '\n');
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    require(charset::pc_columns(text.substr(0, end)) <= books::max_line_columns);
    text.remove_prefix(end + 1);
  }
}

// Menus the screen can show: every level of at most kMaxEntries entries,
// titles within the entry width, parts never empty, no deeper than the
// outline allows plus the groups of long levels, every title showing on
// the screen, and each of the book's `chapters` reached by exactly one entry.
inline void require_menus(const std::vector<books::OutlineEntry>& level, std::vector<int>& reached,
                          std::size_t depth) {
  require(!level.empty() && level.size() <= books::kMaxEntries && depth <= 2 * books::kMaxOutlineDepth + 8);
  for (const books::OutlineEntry& entry : level) {
    require(charset::pc_columns(entry.title) <= books::kEntryColumns && books::shows_on_screen(entry.title));
    require(entry.chapter < reached.size());
    if (entry.is_part()) {
      require_menus(entry.entries, reached, depth + 1);
      continue;
    }
    ++reached[entry.chapter];
  }
}

inline void require_outline(const books::Outline& outline, std::size_t chapters) {
  std::vector<int> reached(chapters, 0);
  if (chapters > 0) require_menus(outline.entries, reached, 0);
  for (const int times : reached) require(times == 1);
}

// A book read from an EPUB: every chapter's lines fit, and its outline
// makes menus the screen can show.
inline void require_readable(const books::LaidOutBook& book) {
  std::vector<std::string> titles;
  for (const books::LaidOutChapter& chapter : book.chapters) {
    require_fits(chapter.text);
    titles.push_back(chapter.title);
  }
  require_outline(books::outline_from(book.title, book.structure, titles), titles.size());
}

}  // namespace fuzz
