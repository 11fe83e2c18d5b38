#pragma once
// The structure of a book made from a file as its menus show it: a tree of
// entries, each a chapter (known by its index among the book's chapters)
// or a part holding a list of entries, after the levels of the book's
// table of contents or of its headings. Every level holds at most
// kMaxEntries entries, a longer one cut into groups of whole entries; the
// tree is at most kMaxOutlineDepth levels deep, however the book nests;
// every title shows on the screen.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/menu_layout.h"

namespace books {

struct OutlineEntry {
  std::string title;  // UTF-8, one line, cut to the menu's entry width, never blank on the screen
  // The chapter's index among the book's chapters; for a part, its first
  // chapter's.
  std::size_t chapter = 0;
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
// "FIRST - LAST". Each chapter entry keeps the index its item gives (into
// the chapters as the book was laid out). Without items, the chapters of
// `chapter_titles` stand flat at the top level. A title that would not
// show is named by its place in its level (section_title).
Outline outline_from(std::string_view book_title, const std::vector<OutlineItem>& items,
                     const std::vector<std::string>& chapter_titles);

// Numbers the outline's chapters 0, 1, 2, ... in the order its menus list
// them (depth first), each part taking its first chapter's number, and
// gives, for each new number, the index the chapter had before.
std::vector<std::size_t> number_in_reading_order(Outline& outline);

// Every chapter of the outline, parts opened, in the outline's order.
std::vector<const OutlineEntry*> chapters_of(const Outline& outline);

// The index of the entry of `level` that is chapter `chapter` or a part
// holding it; none when the level holds no such chapter.
std::optional<std::size_t> entry_holding(const std::vector<OutlineEntry>& level, std::size_t chapter);

// The title box of a part's menu: the book's title over the part's, a
// blank line between them.
std::array<std::string, kTitleBoxLines> part_title_box(std::string_view book_title, std::string_view part_title);

}  // namespace books
