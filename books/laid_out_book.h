#pragma once
// A book laid out as plain text in memory: what an EPUB becomes before the
// reader sees it. Each chapter's text is UTF-8 with LF line ends, every line
// at most 79 columns, ready to be served as a chapter file.

#include <string>
#include <vector>

#include "books/outline.h"

namespace books {

struct LaidOutChapter {
  std::string title;  // as the book's table of contents names it
  std::string text;   // UTF-8, LF-ended lines of at most 79 columns
};

struct LaidOutBook {
  std::string title;   // the book's title, or "" when it has none
  std::string author;  // its author(s), or "" when none is named
  std::vector<LaidOutChapter> chapters;  // in reading order
  // The table of contents in its own order, each entry with its depth and
  // the chapter it opens; empty when every chapter stands at the top level.
  std::vector<OutlineItem> structure;
};

}  // namespace books
