#pragma once
// Test helpers for books laid out into one file: the chapters' texts read
// back into memory, so a test compares them as strings, and chapters
// given as strings written into one file as the EPUB reader writes its
// book. Both go through the laid-out book's own functions (chapter_text,
// has_long_line); nothing here is a second way to lay a book out.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/memory_file.h"
#include "book/laid_out_book.h"
#include "book/outline.h"

namespace books::testing {

struct LaidOutChapter {
  std::string title;  // as the book's table of contents names it
  std::string text;   // UTF-8, LF-ended lines of at most 79 columns
};

// A laid-out book with each chapter's text in memory.
struct LaidOutBook {
  std::string title;   // the book's title, or "" when it has none
  std::string author;  // its author(s), or "" when none is named
  std::vector<LaidOutChapter> chapters;  // in reading order
  std::vector<OutlineItem> structure;    // as LaidOutFileBook's
};

// `book` with each chapter's text read back from its file.
inline LaidOutBook read_back(const LaidOutFileBook& book) {
  LaidOutBook read{book.title, book.author, {}, book.structure};
  for (const ChapterRange& range : book.chapters) read.chapters.push_back({range.title, chapter_text(book, range)});
  return read;
}

// The chapters of `book` written into one file, chapter i followed by
// gaps[i % gaps.size()] line ends that no chapter reads, each chapter
// marked wide when a line of it is wider than the screen.
inline LaidOutFileBook in_one_file(const LaidOutBook& book, const std::vector<int>& gaps = {0}) {
  base::MemoryFileWriter file("laid-out-book-test");
  std::vector<ChapterRange> ranges;
  for (std::size_t i = 0; i < book.chapters.size(); ++i) {
    const std::uint64_t begin = file.size();
    file.write(book.chapters[i].text);
    ranges.push_back({book.chapters[i].title, begin, file.size(), has_long_line(book.chapters[i].text)});
    file.write(std::string(static_cast<std::size_t>(gaps[i % gaps.size()]), '\n'));
  }
  LaidOutFileBook laid_out{book.title, book.author, file.seal(), std::move(ranges), book.structure};
  if (!laid_out.text.ok()) throw std::runtime_error("cannot make the book's file in memory");
  return laid_out;
}

}  // namespace books::testing
