#pragma once
// A book made in memory and served through the same interface as a book
// directory: its book.cfg is made from the title box and the menu entries,
// and each entry's chapter is either text held in an in-memory file (an
// EPUB's laid-out chapters) or a byte range of an open file read in place
// (a text file's chapters). Nothing is written to disk; the viewer, search
// and printing read these files as they read any chapter.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/book_files.h"
#include "books/laid_out_book.h"
#include "books/menu_layout.h"
#include "books/text_book.h"
#include "books/unique_fd.h"

namespace books {

class MemoryBook : public BookFiles {
 public:
  // The laid-out chapters, grouped into entries when there are more than 20.
  static std::unique_ptr<MemoryBook> from_laid_out(const LaidOutBook& book, std::string& error);
  // The chapters of the text file open on `fd`.
  static std::unique_ptr<MemoryBook> from_text_file(UniqueFd fd, const TextBookLayout& layout, std::string& error);

  ~MemoryBook() override;
  MemoryBook(const MemoryBook&) = delete;
  MemoryBook& operator=(const MemoryBook&) = delete;

  OpenedFile open(std::string_view name) const override;
  std::vector<std::string> chapter_names() const override;
  bool from_file() const override { return true; }

 private:
  struct Served {
    UniqueFd fd;            // every open gets a duplicate
    text::LineRules rules;  // its byte range and reading rules
  };
  MemoryBook() = default;
  bool serve_config(const std::array<std::string, kTitleBoxLines>& box, const std::vector<MenuEntry>& entries,
                    std::string& error);

  Served config_file_;           // book.cfg
  std::vector<Served> entries_;  // entry i's chapter, opened as entry_file_name(i)
};

// An in-memory file holding `pieces` one after another, sealed against
// change; -1 with errno set on failure.
int memory_file(std::string_view name, const std::vector<std::string_view>& pieces);

}  // namespace books
