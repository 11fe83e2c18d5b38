#pragma once
// Test helpers for the menus of a book made from a file: the top level of
// the menus a flat list of chapters makes, each entry with the first and
// last chapter it opens, read off the outline the program makes
// (outline_from), so a test of the grouping checks what the menus show.

#include <cstddef>
#include <string>
#include <vector>

#include "book/outline.h"

namespace books::testing {

struct MenuEntry {
  std::string title;  // as the menu shows it
  std::size_t first;  // the first chapter it opens (index into the book's chapters)
  std::size_t last;   // the last one, inclusive
};

// The last chapter an outline entry opens.
inline std::size_t last_chapter(const OutlineEntry& entry) {
  return entry.is_part() ? last_chapter(entry.entries.back()) : entry.chapter;
}

// The top-level entries of the menus of a book of `chapter_titles` without
// a table of contents: one per chapter for up to kMaxEntries; otherwise
// groups of equal size (the last may be smaller), titled "FIRST - LAST".
inline std::vector<MenuEntry> menu_entries(const std::vector<std::string>& chapter_titles) {
  std::vector<MenuEntry> entries;
  for (const OutlineEntry& entry : outline_from("", {}, chapter_titles).entries)
    entries.push_back({entry.title, entry.chapter, last_chapter(entry)});
  return entries;
}

}  // namespace books::testing
