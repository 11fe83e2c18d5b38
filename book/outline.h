#pragma once
// A book's structure as its menus show it: a tree of entries, each a chapter
// (opened by a file name, as a book.cfg line names it) or a part holding a
// list of entries. A book directory's outline is the flat list of its
// book.cfg. A book opened from a file has the levels of its table of
// contents or of its headings; every level holds at most kMaxEntries
// entries, a longer one cut into groups of whole entries, and the tree is
// at most kMaxOutlineDepth levels deep, however the book nests.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/menu_layout.h"

namespace books {

struct OutlineEntry {
  std::string title;  // UTF-8, one line, cut to the menu's entry width
  std::string file;   // the name a chapter opens by; for a part, its first chapter's
  std::vector<OutlineEntry> entries;  // a part's entries; empty for a chapter
  bool is_part() const { return !entries.empty(); }
};

struct Outline {
  std::string title;  // the book's title (UTF-8), or ""
  std::vector<OutlineEntry> entries;  // the top level, at most kMaxEntries
};

// The deepest menu: entries nested deeper stand at this depth.
inline constexpr std::size_t kMaxOutlineDepth = 8;

// One entry of a book's structure before it becomes a tree, in the book's
// order: a table-of-contents label or a heading, how deep it stands, and
// the chapter it opens.
struct OutlineItem {
  std::string title;   // its label, UTF-8
  std::size_t depth;   // 0 at the top level, 1 under a part, ...
  // The chapter (index into the book's chapters) that starts here; none for
  // a part whose first sub-entry starts at the same place, so that it has
  // no text of its own.
  std::optional<std::size_t> chapter;
};

// The tree of `items`: an item followed by deeper ones is a part holding
// them, its own chapter (the text before its first sub-entry) the part's
// first entry; a level longer than kMaxEntries is cut into groups titled
// "FIRST - LAST". Each chapter opens by entry_file_name(chapter). Without
// items, the chapters of `chapter_titles` stand flat at the top level.
Outline outline_from(std::string_view book_title, const std::vector<OutlineItem>& items,
                     const std::vector<std::string>& chapter_titles);

// Every chapter of the outline, parts opened, in the outline's order.
std::vector<const OutlineEntry*> chapters_of(const Outline& outline);

// The index of the entry of `level` that is the chapter opened by `file`
// or a part holding it; none when the level holds no such chapter.
std::optional<std::size_t> entry_holding(const std::vector<OutlineEntry>& level, std::string_view file);

// The outline a book.cfg's text gives: its non-empty chapter titles, each
// with the file name line of its turn, flat. The title is left empty.
Outline config_outline(std::string_view config_text);

// The book.cfg text for the title box and the outline's top level (a part
// names its first chapter's file, so every title has a name line).
std::string config_text(const std::array<std::string, kTitleBoxLines>& box, const Outline& outline);

// The title box of a part's menu: the book's title over the part's, a
// blank line between them.
std::array<std::string, kTitleBoxLines> part_title_box(std::string_view book_title, std::string_view part_title);

}  // namespace books
