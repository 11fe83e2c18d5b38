#include "openbook/memory_book.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "base/memory_file.h"

namespace books {
namespace {

std::string memory_failure() { return std::string("cannot make the book in memory: ") + std::strerror(errno); }

}  // namespace

std::unique_ptr<FileBook> file_book_from_laid_out(const LaidOutBook& book, std::string& error) {
  // The chapters go into one file as they stand, not copied into one text
  // first; each is its own byte range of it.
  std::vector<std::string_view> pieces;
  std::vector<LaidOutText> chapters;
  std::uint64_t offset = 0;
  for (const LaidOutChapter& chapter : book.chapters) {
    pieces.push_back(chapter.text);
    text::LineRules rules;
    rules.begin = offset;
    rules.end = offset + chapter.text.size();
    rules.wrap = has_long_line(chapter.text);
    chapters.push_back({chapter.title, rules});
    offset = rules.end;
  }
  base::UniqueFd text(base::memory_file("chapters", pieces));
  if (!text.ok()) {
    error = memory_failure();
    return nullptr;
  }
  return std::make_unique<FileBook>(book.title, book.author, book.structure, chapters, std::move(text));
}

std::unique_ptr<FileBook> file_book_from_laid_out_file(const LaidOutFileBook& book, std::string& error) {
  // A chapter in parts (a document left out between them) is read back,
  // joined, into a file of such chapters; every other one is served in place.
  std::vector<std::string> joined;
  std::vector<LaidOutText> chapters;
  std::uint64_t joined_size = 0;
  for (const ChapterRange& chapter : book.chapters) {
    text::LineRules rules;
    rules.wrap = chapter.wide;
    rules.begin = chapter.begin;
    rules.end = chapter.end;
    if (!chapter.more.empty()) {
      joined.push_back(chapter_text(book, chapter));
      rules.begin = joined_size;
      rules.end = joined_size += joined.back().size();
    }
    chapters.push_back({chapter.title, rules, !chapter.more.empty()});
  }
  base::UniqueFd text(fcntl(book.text.get(), F_DUPFD_CLOEXEC, 0));
  if (!text.ok()) {
    error = std::string("cannot open the book's text again: ") + std::strerror(errno);
    return nullptr;
  }
  base::UniqueFd joined_text;
  if (!joined.empty()) {
    joined_text.reset(base::memory_file("joined-chapters", std::vector<std::string_view>(joined.begin(), joined.end())));
    if (!joined_text.ok()) {
      error = memory_failure();
      return nullptr;
    }
  }
  return std::make_unique<FileBook>(book.title, book.author, book.structure, chapters, std::move(text),
                                    std::move(joined_text));
}

std::vector<OutlineItem> text_outline_items(const std::vector<TextChapter>& chapters) {
  std::vector<bool> part(chapters.size());
  bool parts = false, others = false;
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    part[i] = is_part_heading(chapters[i].title);
    (part[i] ? parts : others) = true;
  }
  std::vector<OutlineItem> items;
  if (!parts || !others) return items;
  items.reserve(chapters.size());
  for (std::size_t i = 0; i < chapters.size(); ++i) items.push_back({chapters[i].title, part[i] ? 0u : 1u, i});
  return items;
}

std::unique_ptr<FileBook> file_book_from_text_file(base::UniqueFd fd, const TextBookLayout& layout) {
  std::vector<LaidOutText> chapters;
  chapters.reserve(layout.chapters.size());
  for (const TextChapter& chapter : layout.chapters) {
    text::LineRules rules = layout.rules;
    rules.begin = chapter.begin;
    rules.end = chapter.end;
    chapters.push_back({chapter.title, rules});
  }
  return std::make_unique<FileBook>(layout.title, layout.author, text_outline_items(layout.chapters), chapters,
                                    std::move(fd));
}

}  // namespace books
