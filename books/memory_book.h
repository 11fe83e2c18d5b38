#pragma once
// A book made in memory and served through the same interface as a book
// directory: its book.cfg is made from the title box and the menu entries,
// and each entry's chapter is a byte range of a file read in place: of the
// in-memory file an EPUB is laid out into, of an in-memory file of its own,
// or of the text file the book was made from. Nothing is written to disk; the viewer, search
// and printing read these files as they read any chapter.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/book_files.h"
#include "books/laid_out_book.h"
#include "books/memory_file.h"
#include "books/menu_layout.h"
#include "books/text_book.h"
#include "books/unique_fd.h"

namespace books {

// True when some line of `text` is wider than the screen allows: the
// viewer then wraps its lines.
bool has_long_line(std::string_view text);

// The text of `chapter` of `book`: its ranges of the book's file read
// back, joined as the chapter says.
std::string chapter_text(const LaidOutFileBook& book, const ChapterRange& chapter);

class MemoryBook : public BookFiles {
 public:
  // The laid-out chapters, grouped into entries when there are more than 20.
  static std::unique_ptr<MemoryBook> from_laid_out(const LaidOutBook& book, std::string& error);
  // The same for chapters laid out into one in-memory file: an entry is
  // served as its byte range of that file, except where its chapters do not
  // meet a blank line apart there; such an entry gets a file of its own.
  static std::unique_ptr<MemoryBook> from_laid_out_file(const LaidOutFileBook& book, std::string& error);
  // The chapters of the text file open on `fd`.
  static std::unique_ptr<MemoryBook> from_text_file(UniqueFd fd, const TextBookLayout& layout, std::string& error);

  ~MemoryBook() override;
  MemoryBook(const MemoryBook&) = delete;
  MemoryBook& operator=(const MemoryBook&) = delete;

  OpenedFile open(std::string_view name) const override;

 private:
  struct Served {
    UniqueFd fd;            // every open gets a duplicate
    text::LineRules rules;  // its byte range and reading rules
  };
  MemoryBook() = default;
  bool serve_config(const std::array<std::string, kTitleBoxLines>& box, const std::vector<MenuEntry>& entries,
                    std::string& error);
  // Serves entry `entry` (the next one) from a file of its own holding
  // `chapters` a blank line apart.
  bool serve_joined(std::size_t entry, const std::vector<std::string_view>& chapters, std::string& error);

  Served config_file_;           // book.cfg
  std::vector<Served> entries_;  // entry i's chapter, opened as entry_file_name(i)
};


}  // namespace books
