#pragma once
// A book made from one file, a text file or an EPUB, as the reader is given
// it: the title box, the outline its menus are made from, and its chapters,
// each a byte range of the book's one text file (with the further ranges
// an EPUB chapter in parts is joined from) and the rules its lines are read
// by. The chapters are numbered in the one order the whole reader follows
// (the menus, the percentages, =, the search through the book, --text and
// the places kept between runs): the order the outline's menus list them.
// Nothing of it is a book.cfg, and no chapter has a file name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"
#include "book/book_files.h"
#include "book/menu_layout.h"
#include "book/outline.h"
#include "text/line_rules.h"

namespace books {

// A chapter as a book's maker laid it out, before the outline orders it.
struct LaidOutText {
  std::string title;      // its label, UTF-8 (the outline's items may name it otherwise)
  text::LineRules rules;  // its byte ranges of the book's text, and how its lines are read
};

class FileBook {
 public:
  // The book of `chapters` (in the order they were laid out), its outline
  // made from `items` (see outline_from), the chapters then numbered in the
  // outline's order. `text` holds every chapter's bytes.
  FileBook(std::string_view title, std::string_view author, const std::vector<OutlineItem>& items,
           const std::vector<LaidOutText>& chapters, base::UniqueFd text);
  FileBook(const FileBook&) = delete;
  FileBook& operator=(const FileBook&) = delete;

  // The five lines of the title box: the title over its author.
  const std::array<std::string, kTitleBoxLines>& title_box() const { return title_box_; }
  // The menus: parts and the chapters they hold, every chapter by its index.
  const Outline& outline() const { return outline_; }
  // How many chapters the book has; each is reached by one entry of the outline.
  std::size_t chapter_count() const { return chapters_.size(); }
  // Chapter `chapter`'s title, as its outline entry shows it.
  const std::string& chapter_title(std::size_t chapter) const { return chapters_[chapter].title; }
  // Chapter `chapter`'s text, open on a descriptor of its own (the caller
  // closes it) with the rules its lines are read by; the system's error
  // when no descriptor is left.
  OpenedFile open_chapter(std::size_t chapter) const;

 private:
  struct Chapter {
    std::string title;      // as the outline entry that opens it shows it
    text::LineRules rules;  // its bytes in text_ and how they are read
  };

  std::array<std::string, kTitleBoxLines> title_box_;  // the menus' title box
  Outline outline_;               // the menus, chapters numbered in their order
  std::vector<Chapter> chapters_;  // in the outline's order
  base::UniqueFd text_;           // every chapter's bytes; each open gets a duplicate
};

}  // namespace books
