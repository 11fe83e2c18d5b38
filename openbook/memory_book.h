#pragma once
// A book made in memory and served through the same interface as a book
// directory: its book.cfg is made from the title box and the top level of
// its outline, and each chapter is a byte range of a file read in place:
// the in-memory file an EPUB is laid out into (or one of the chapters it
// holds in parts), an in-memory file of laid-out chapters, or the text file itself.
// Each chapter opens alone, by entry_file_name(chapter), and the outline
// tells the menu which entries are parts holding chapters. Nothing is
// written to disk; the viewer, search and printing read these files as they
// read any chapter.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_files.h"
#include "book/laid_out_book.h"
#include "base/memory_file.h"
#include "book/menu_layout.h"
#include "book/outline.h"
#include "textbook/text_book.h"
#include "base/unique_fd.h"

namespace books {

class MemoryBook : public BookFiles {
 public:
  // The laid-out chapters, in the outline of the book's table of contents.
  static std::unique_ptr<MemoryBook> from_laid_out(const LaidOutBook& book, std::string& error);
  // The same for chapters laid out into one in-memory file: each chapter
  // is its byte range of that file; one in parts is read back, joined, into
  // a file of such chapters.
  static std::unique_ptr<MemoryBook> from_laid_out_file(const LaidOutFileBook& book, std::string& error);
  // The chapters of the text file open on `fd`, parts above chapters when
  // its headings have both.
  static std::unique_ptr<MemoryBook> from_text_file(base::UniqueFd fd, const TextBookLayout& layout, std::string& error);

  ~MemoryBook() override;
  MemoryBook(const MemoryBook&) = delete;
  MemoryBook& operator=(const MemoryBook&) = delete;

  OpenedFile open(std::string_view name) const override;
  std::vector<std::string> chapter_names() const override;
  bool from_file() const override { return true; }
  const Outline* outline() const override { return &outline_; }

 private:
  MemoryBook() = default;
  // Makes book.cfg from the title box and the outline's top level.
  bool serve_config(const std::array<std::string, kTitleBoxLines>& box, std::string& error);

  base::UniqueFd config_fd_;  // book.cfg; every open gets a duplicate
  base::UniqueFd text_fd_;    // every chapter's bytes; every open gets a duplicate
  // Chapter i's byte range of text_fd_ and its reading rules, opened as
  // entry_file_name(i).
  std::vector<text::LineRules> chapters_;
  std::vector<bool> joined_;  // chapter i is read from joined_fd_, not text_fd_ (none: all from text_fd_)
  base::UniqueFd joined_fd_;        // the chapters in parts, each joined
  Outline outline_;  // the menus: parts and the chapters they hold
};


// The outline items of a text book's chapters: when its headings have both
// parts (BOOK, PART, VOLUME) and chapters, each chapter stands under the
// part before it; otherwise none, and the chapters stand flat.
std::vector<OutlineItem> text_outline_items(const std::vector<TextChapter>& chapters);

}  // namespace books
