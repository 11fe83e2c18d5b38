#include "openbook/memory_book.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "book/outline.h"

namespace books {

std::unique_ptr<FileBook> file_book_from_laid_out_file(const LaidOutFileBook& book, std::string& error) {
  // A chapter in parts (a document left out between them) is read from
  // its parts in place, joined by its rules as it is read.
  std::vector<LaidOutText> chapters;
  for (const ChapterRange& chapter : book.chapters) {
    text::LineRules rules;
    rules.wrap = chapter.wide;
    rules.begin = chapter.begin;
    rules.end = chapter.end;
    if (!chapter.more.empty()) rules.joined = std::make_shared<const std::vector<text::ByteSpan>>(chapter.more);
    chapters.push_back({chapter.title, rules});
  }
  base::UniqueFd text(fcntl(book.text.get(), F_DUPFD_CLOEXEC, 0));
  if (!text.ok()) {
    error = std::string("cannot open the book's text again: ") + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<FileBook>(book.title, book.author, book.structure, chapters, std::move(text));
}

namespace {

// The outline items of a text book's chapters: when its headings have both
// parts and chapters, each chapter under the part before it; otherwise
// none, and the chapters stand flat.
std::vector<OutlineItem> text_outline_items(const std::vector<books::textbook::TextChapter>& chapters) {
  std::vector<bool> part(chapters.size());
  bool parts = false, others = false;
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    part[i] = books::textbook::is_part_heading(chapters[i].title);
    (part[i] ? parts : others) = true;
  }
  std::vector<OutlineItem> items;
  if (!parts || !others) return items;
  items.reserve(chapters.size());
  for (std::size_t i = 0; i < chapters.size(); ++i) items.push_back({chapters[i].title, part[i] ? 0u : 1u, i});
  return items;
}

}  // namespace

std::unique_ptr<FileBook> file_book_from_text_file(base::UniqueFd fd, const textbook::TextBookLayout& layout) {
  std::vector<LaidOutText> chapters;
  chapters.reserve(layout.chapters.size());
  for (const textbook::TextChapter& chapter : layout.chapters) {
    text::LineRules rules = layout.rules;
    rules.begin = chapter.begin;
    rules.end = chapter.end;
    chapters.push_back({chapter.title, rules});
  }
  return std::make_unique<FileBook>(layout.title, layout.author, text_outline_items(layout.chapters), chapters,
                                    std::move(fd));
}

}  // namespace books
