#pragma once
// A book laid out as plain text in memory: what an EPUB becomes before the
// reader sees it, one in-memory file and each chapter's byte range there.
// Each chapter's text is UTF-8 with LF line ends, every line at most 79
// columns, ready to be served as a chapter file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "book/outline.h"
#include "base/unique_fd.h"
#include "text/line_rules.h"

namespace books {

// Bytes [begin, end) of a file.
using ByteRange = text::ByteSpan;

// A chapter of a book laid out into one file: its byte range there, and
// further ranges where the file holds text between its parts that it does
// not read (a document left out of the reading order).
struct ChapterRange {
  std::string title;        // as the book's table of contents names it
  std::uint64_t begin = 0;  // its first byte in the file
  std::uint64_t end = 0;    // past its last byte (begin == end: no text)
  bool wide = false;        // it may hold a line wider than the screen
  // The parts of its text after [begin, end), ascending, each joined to
  // the text before it by one line end; mostly none.
  std::vector<ByteRange> more{};
};

// A book laid out into one sealed in-memory file, the chapters' texts one
// after another in reading order, as the EPUB reader writes it: the text
// is never held in the process's memory whole.
struct LaidOutFileBook {
  std::string title;   // the book's title, or "" when it has none
  std::string author;  // its author(s), or "" when none is named
  base::UniqueFd text;       // the file: UTF-8, LF-ended lines of at most 79 columns
  std::vector<ChapterRange> chapters;  // in reading order, ranges ascending
  // The table of contents in its own order, each entry with its depth and
  // the chapter it opens; empty when every chapter stands at the top level.
  std::vector<OutlineItem> structure{};
};

// True when some line of `text` is wider than the screen allows: the
// viewer then wraps its lines.
bool has_long_line(std::string_view text);

// The text of `chapter` of `book`: its ranges of the book's file read
// back, joined as the chapter says.
std::string chapter_text(const LaidOutFileBook& book, const ChapterRange& chapter);

}  // namespace books
