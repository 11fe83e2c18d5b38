#pragma once
// What the fuzz targets require of a book made from a file, whichever way
// its file was made and however it was opened: a broken requirement aborts,
// which the fuzzer reports.

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "book/file_book.h"
#include "book/file_book_testing.h"
#include "book/laid_out_book.h"
#include "book/menu_layout.h"
#include "book/outline.h"
#include "book/section_title.h"
#include "charset/columns.h"
#include "epub/epub_book.h"
#include "epub/epub_fill.h"
#include "epub/epub_zip.h"
#include "openbook/memory_book.h"
#include "text/safe_text.h"

namespace fuzz {

inline void require(bool holds) {
  if (!holds) std::abort();
}

inline void require_that(bool holds, const char* problem) {
  if (holds) return;
  std::fprintf(stderr, "file book: %s\n", problem);
  std::abort();
}

// LF-ended lines, none wider than the screen allows.
inline void require_fits(std::string_view text) {
  require(text.empty() || text.back() == '\n');
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    require(charset::pc_columns(text.substr(0, end)) <= books::epub::max_line_columns);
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

// The outline's requirements, level by level; `reached` counts the entries
// that open each chapter, `order` lists them as the menus do.
inline void require_level(const books::FileBook& book, const std::vector<books::OutlineEntry>& level,
                          std::vector<int>& reached, std::vector<std::size_t>& order) {
  require_that(!level.empty() && level.size() <= books::kMaxEntries, "a level empty or too long");
  for (const books::OutlineEntry& entry : level) {
    require_that(entry.chapter < book.chapter_count(), "an entry names no chapter of the book");
    require_that(books::shows_on_screen(entry.title), "a title that shows nothing");
    if (entry.is_part()) {
      require_level(book, entry.entries, reached, order);
      require_that(entry.chapter == entry.entries.front().chapter, "a part not numbered as its first chapter");
      continue;
    }
    ++reached[entry.chapter];
    order.push_back(entry.chapter);
  }
}

// Every outline entry names a chapter of the book and shows a title, and
// the chapters, in the outline's order, are the book's chapters 0, 1, 2,
// ... each reached by exactly one entry.
inline void require_outline(const books::FileBook& book) {
  std::vector<int> reached(book.chapter_count(), 0);
  std::vector<std::size_t> order;
  if (book.chapter_count() > 0) require_level(book, book.outline().entries, reached, order);
  for (const int times : reached) require_that(times == 1, "a chapter reached by no entry, or by two");
  for (std::size_t i = 0; i < order.size(); ++i) require_that(order[i] == i, "chapters out of the menus' order");
}

// A book read from an EPUB: every chapter's lines fit, its outline makes
// menus the screen can show, and its entries open each chapter once, in
// the book's order.
inline void require_readable(const books::FileBook& book) {
  for (std::size_t c = 0; c < book.chapter_count(); ++c) {
    require_fits(books::testing::chapter_bytes(book, c));
    require_that(books::shows_on_screen(book.chapter_title(c)), "a chapter title that shows nothing");
  }
  require_outline(book.outline(), book.chapter_count());
  require_outline(book);
}

// The file open on `fd` opened as the program opens a file that starts like
// a ZIP archive (openbook's open_file_book): its kind told by its content,
// an EPUB read and laid out into one file, the book made of that file. A
// book comes with every chapter laid out reached by one entry, its text
// within the bound for the file's size, and fits the screen
// (require_readable); a refusal is one line, safe to print.
// Null for a file that is no ZIP archive, or a ZIP archive that is no
// EPUB: the program does not read those as EPUBs.
inline std::unique_ptr<books::FileBook> open_as_epub(int fd) {
  if (!books::epub::starts_like_zip(fd)) return nullptr;
  books::epub::ZipArchive zip(fd, books::epub::EpubLimits{}.zip);
  const books::epub::ZipKind kind = books::epub::zip_kind(zip, fd);
  const auto require_reason = [](const std::string& why) {
    require_that(!why.empty() && text::safe_to_print(why) == why, "a reason that is empty or unsafe to print");
  };
  if (kind.kind == books::epub::ZipKind::Kind::kDamagedEpub) require_reason(kind.reason);
  if (kind.kind != books::epub::ZipKind::Kind::kEpub) return nullptr;
  const books::epub::EpubFileResult read = books::epub::read_epub_into_file(zip, books::epub::EpubLimits{});
  if (!read.book) {
    require_reason(read.error);
    return nullptr;
  }
  struct stat text{};
  require_that(::fstat(read.book->text.get(), &text) == 0 &&
                   static_cast<std::uint64_t>(text.st_size) <=
                       books::epub::laid_out_text_bound(zip.file_size(), books::epub::EpubLimits{}),
               "laid-out text past the bound for the file's size");
  std::string error;
  std::unique_ptr<books::FileBook> book = books::file_book_from_laid_out_file(*read.book, error);
  require_that(book != nullptr, "a laid-out EPUB that makes no book");
  require_that(book->chapter_count() == read.book->chapters.size(), "a laid-out chapter no entry opens");
  require_readable(*book);
  return book;
}

}  // namespace fuzz
