// The menus of a book opened from a file: an entry that is a part of the
// book opens a menu of its own entries, drawn and run as the chapter menu
// is, and BACK (or Esc) returns to the menu it came from.

#include <memory>
#include <optional>

#include "console/pc_key.h"
#include "reader/reader.h"
#include "charset/utf8_decode.h"

namespace reader {
namespace {

// What a menu level puts into the reader's menu state, kept while a part's
// menu stands in its place.
struct MenuLevel {
  decltype(Reader::TITLESTR) title;        // the title box's lines
  std::uint8_t title_length;               // TITLELENGTH
  std::uint8_t total;                      // TOTAL
  std::uint8_t max_length;                 // MAXLENGTH
  decltype(Reader::FILENAME) file_names;   // FILENAME
  decltype(Reader::full_name) full_names;  // full_name
  decltype(menumake::MenuMake::MENUSTR) entries;  // MENUSTR
  std::int16_t highlight;                  // MC
  const std::vector<books::OutlineEntry>* level;  // menu_level_
};

}  // namespace

void Reader::open_entry(const std::vector<books::OutlineEntry>* level) {
  const auto index = static_cast<std::size_t>(kit_.MC - 1);
  if (level && index < level->size() && (*level)[index].is_part()) {
    part_menu((*level)[index]);
    return;
  }
  CC = kit_.MC;
  if (CHECKFILE() && FILENAME[CC] != books::config::kConfigName) {
    FIRSTTIME = true;
    FIRSTINFO();
    // A search went on into a chapter this menu does not list.
    if (CC == 0) landing_ = full_name[0].str();
  }
  INFILE.close();
}

bool Reader::land_in(const std::vector<books::OutlineEntry>& level) {
  while (!landing_.empty()) {
    const std::optional<std::size_t> at = books::entry_holding(level, landing_);
    if (!at) return false;
    kit_.MC = static_cast<std::int16_t>(*at + 1);
    if (!level[*at].is_part()) {
      landing_.clear();
      break;
    }
    open_entry(&level);
  }
  return true;
}

void Reader::part_menu(const books::OutlineEntry& part) {
  // Held on the heap: a nested part's menu keeps one of these per level.
  const auto parent = std::make_unique<MenuLevel>(
      MenuLevel{TITLESTR, TITLELENGTH, TOTAL, MAXLENGTH, FILENAME, full_name, kit_.MENUSTR, kit_.MC, menu_level_});
  menu_level_ = &part.entries;

  const auto box = books::part_title_box(outline_ ? outline_->title : std::string(), part.title);
  for (int i = 1; i <= books::config::kTitleLines; ++i) TITLESTR[i] = charset::pc_text_of_line(box[i - 1]);
  MAXLENGTH = 4;
  centre_title();
  TOTAL = 0;
  for (const books::OutlineEntry& entry : part.entries) {
    if (TOTAL == books::config::kChapters) break;  // the outline holds no more; the screen could not
    ++TOTAL;
    kit_.MENUSTR[TOTAL] = charset::pc_text_of_line(entry.title);
    MAXLENGTH = std::max<std::uint8_t>(MAXLENGTH, static_cast<std::uint8_t>(kit_.MENUSTR[TOTAL].size()));
    full_name[TOTAL] = entry.file;
    FILENAME[TOTAL] = full_name[TOTAL].view();
  }
  add_last_entry("BACK");
  kit_.MC = entry_to_highlight(part.entries);

  for (;;) {
    if (!land_in(part.entries)) break;
    show_menu();
    if (kit_.MC == TOTAL) break;
    U = console::code::Enter;
    open_entry(&part.entries);
    discard_typeahead();
    U = menumake::kNeutral;
  }

  TITLESTR = parent->title;
  TITLELENGTH = parent->title_length;
  TOTAL = parent->total;
  MAXLENGTH = parent->max_length;
  FILENAME = parent->file_names;
  full_name = parent->full_names;
  kit_.MENUSTR = parent->entries;
  kit_.MC = parent->highlight;
  menu_level_ = parent->level;
}

}  // namespace reader
