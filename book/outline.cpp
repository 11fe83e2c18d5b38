#include "book/outline.h"

#include <algorithm>

#include "book/section_title.h"

namespace books {
namespace {

// Reads `items` from `next` on while they stand deeper than `parent_depth`,
// as the entries of one level; deeper items after an item become its part.
// The level's first entry read takes place `first_place` (2 in a part whose
// own text comes first).
std::vector<OutlineEntry> level_from(const std::vector<OutlineItem>& items, std::size_t& next,
                                     std::size_t parent_depth, bool top, std::size_t first_place = 1) {
  std::vector<OutlineEntry> level;
  while (next < items.size() && (top || std::min(items[next].depth, kMaxOutlineDepth) > parent_depth)) {
    const OutlineItem& item = items[next++];
    const std::size_t depth = std::min(item.depth, kMaxOutlineDepth);
    OutlineEntry entry;
    // Named by the place it takes in its level, should its label not show.
    entry.title = section_title(item.title, first_place + level.size());
    std::vector<OutlineEntry> inner = level_from(items, next, depth, false, item.chapter ? 2 : 1);
    if (item.chapter) entry.chapter = *item.chapter;
    // An item with neither text nor sub-entries opens nothing.
    if (!item.chapter && inner.empty()) continue;
    if (!inner.empty()) {
      // The part's own text, before its first sub-entry, is its first entry.
      if (item.chapter) inner.insert(inner.begin(), entry);
      entry.entries = std::move(inner);
      entry.chapter = entry.entries.front().chapter;
    }
    level.push_back(std::move(entry));
  }
  return level;
}

// Cuts every level longer than kMaxEntries into groups of whole entries,
// at most kMaxEntries of them, each a part titled by its first and last.
void group_long_levels(std::vector<OutlineEntry>& level) {
  while (level.size() > kMaxEntries) {
    const std::size_t per_group = (level.size() + kMaxEntries - 1) / kMaxEntries;
    std::vector<OutlineEntry> groups;
    for (std::size_t first = 0; first < level.size(); first += per_group) {
      const std::size_t end = std::min(level.size(), first + per_group);
      if (end - first == 1) {
        groups.push_back(std::move(level[first]));
        continue;
      }
      OutlineEntry group;
      group.title = group_title(level[first].title, level[end - 1].title);
      group.chapter = level[first].chapter;
      group.entries.assign(std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(first)),
                           std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(end)));
      groups.push_back(std::move(group));
    }
    level = std::move(groups);
  }
  for (OutlineEntry& entry : level) group_long_levels(entry.entries);
}

// Gives the chapters of `level` the numbers from `next` on, depth first,
// noting each one's index before in `before`.
void number_level(std::vector<OutlineEntry>& level, std::vector<std::size_t>& before) {
  for (OutlineEntry& entry : level) {
    if (entry.is_part()) {
      number_level(entry.entries, before);
      entry.chapter = entry.entries.front().chapter;
      continue;
    }
    before.push_back(entry.chapter);
    entry.chapter = before.size() - 1;
  }
}

void add_chapters(const std::vector<OutlineEntry>& level, std::vector<const OutlineEntry*>& chapters) {
  for (const OutlineEntry& entry : level) {
    if (entry.is_part()) {
      add_chapters(entry.entries, chapters);
    } else {
      chapters.push_back(&entry);
    }
  }
}

}  // namespace

std::vector<const OutlineEntry*> chapters_of(const Outline& outline) {
  std::vector<const OutlineEntry*> chapters;
  add_chapters(outline.entries, chapters);
  return chapters;
}

std::vector<std::size_t> number_in_reading_order(Outline& outline) {
  std::vector<std::size_t> before;
  number_level(outline.entries, before);
  return before;
}

std::optional<std::size_t> entry_holding(const std::vector<OutlineEntry>& level, std::size_t chapter) {
  for (std::size_t i = 0; i < level.size(); ++i) {
    const OutlineEntry& entry = level[i];
    if (entry.is_part() ? entry_holding(entry.entries, chapter).has_value() : entry.chapter == chapter) return i;
  }
  return std::nullopt;
}

Outline outline_from(std::string_view book_title, const std::vector<OutlineItem>& items,
                     const std::vector<std::string>& chapter_titles) {
  std::vector<OutlineItem> flat;
  if (items.empty()) {
    for (std::size_t i = 0; i < chapter_titles.size(); ++i) flat.push_back({chapter_titles[i], 0, i});
  }
  const std::vector<OutlineItem>& used = items.empty() ? flat : items;
  Outline outline{std::string(book_title), {}};
  std::size_t next = 0;
  outline.entries = level_from(used, next, 0, true);
  group_long_levels(outline.entries);
  return outline;
}

std::array<std::string, kTitleBoxLines> part_title_box(std::string_view book_title, std::string_view part_title) {
  std::vector<std::string> lines = title_lines(book_title, 2);
  const std::vector<std::string> part = title_lines(part_title, 2);
  if (!lines.empty() && !part.empty()) lines.emplace_back();
  lines.insert(lines.end(), part.begin(), part.end());
  return centred_title_box(lines);
}

}  // namespace books
