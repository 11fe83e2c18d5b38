#include "book/outline.h"

#include <algorithm>


namespace books {
namespace {

// Reads `items` from `next` on while they stand deeper than `parent_depth`,
// as the entries of one level; deeper items after an item become its part.
std::vector<OutlineEntry> level_from(const std::vector<OutlineItem>& items, std::size_t& next,
                                     std::size_t parent_depth, bool top) {
  std::vector<OutlineEntry> level;
  while (next < items.size() && (top || std::min(items[next].depth, kMaxOutlineDepth) > parent_depth)) {
    const OutlineItem& item = items[next++];
    const std::size_t depth = std::min(item.depth, kMaxOutlineDepth);
    OutlineEntry entry;
    entry.title = menu_title(item.title);
    std::vector<OutlineEntry> inner = level_from(items, next, depth, false);
    if (item.chapter) {
      entry.file = entry_file_name(*item.chapter);
      if (entry.title.empty()) entry.title = "Chapter " + std::to_string(*item.chapter + 1);
    }
    if (!inner.empty()) {
      // The part's own text, before its first sub-entry, is its first entry.
      if (item.chapter) inner.insert(inner.begin(), entry);
      entry.entries = std::move(inner);
      entry.file = entry.entries.front().file;
      if (entry.title.empty()) entry.title = "Part";
    }
    // An item with neither text nor sub-entries opens nothing.
    if (!entry.file.empty()) level.push_back(std::move(entry));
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
      group.file = level[first].file;
      group.entries.assign(std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(first)),
                           std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(end)));
      groups.push_back(std::move(group));
    }
    level = std::move(groups);
  }
  for (OutlineEntry& entry : level) group_long_levels(entry.entries);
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

std::optional<std::size_t> entry_holding(const std::vector<OutlineEntry>& level, std::string_view file) {
  for (std::size_t i = 0; i < level.size(); ++i) {
    const OutlineEntry& entry = level[i];
    if (entry.is_part() ? entry_holding(entry.entries, file).has_value() : entry.file == file) return i;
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

Outline config_outline(std::string_view config_text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < config_text.size();) {
    std::size_t end = config_text.find('\n', start);
    if (end == std::string_view::npos) end = config_text.size();
    std::string_view line = config_text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  const auto line = [&](std::size_t number) { return number <= lines.size() ? lines[number - 1] : std::string(); };
  Outline outline;
  std::size_t name_line = config::kFirstNameLine;
  for (int number = config::kFirstTitleLine; number <= config::kLastTitleLine; ++number) {
    const std::string title = line(static_cast<std::size_t>(number));
    if (title.empty()) continue;
    outline.entries.push_back({title, line(name_line++), {}});
  }
  return outline;
}

std::string config_text(const std::array<std::string, kTitleBoxLines>& box, const Outline& outline) {
  std::vector<std::string> titles, files;
  for (const OutlineEntry& entry : outline.entries) {
    titles.push_back(entry.title);
    files.push_back(entry.file);
  }
  return config_text(box, titles, files);
}

std::array<std::string, kTitleBoxLines> part_title_box(std::string_view book_title, std::string_view part_title) {
  std::vector<std::string> lines = title_lines(book_title, 2);
  const std::vector<std::string> part = title_lines(part_title, 2);
  if (!lines.empty() && !part.empty()) lines.emplace_back();
  lines.insert(lines.end(), part.begin(), part.end());
  return centred_title_box(lines);
}

}  // namespace books
