// The menus of a book opened from a file: an entry that is a part of the
// book opens a menu of its own entries, drawn and run as the chapter menu
// is, and BACK (or Esc) returns to the menu it came from.

#include <algorithm>
#include <memory>

#include "console/pc_key.h"
#include "reader/reader.h"
#include "text/utf8_decode.h"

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
    // A search moved the viewer on to another chapter: Esc leads to its menu.
    if (outline_ && viewed.file != full_name[CC].view()) menu_path_wanted = outline_path(viewed.file);
  }
  INFILE.close();
}

std::vector<std::size_t> Reader::outline_path(const std::string& file) const {
  std::vector<std::size_t> path;
  // Depth first through the parts; a part names its first chapter's file
  // too, so only chapters are compared.
  const auto find = [&](const auto& self, const std::vector<books::OutlineEntry>& level) -> bool {
    for (std::size_t i = 0; i < level.size(); ++i) {
      path.push_back(i);
      if (level[i].is_part() ? self(self, level[i].entries) : level[i].file == file) return true;
      path.pop_back();
    }
    return false;
  };
  if (outline_) find(find, outline_->entries);
  return path;
}

bool Reader::follow_menu_path() {
  const std::size_t depth = menu_path_.size();
  const std::vector<std::size_t>& wanted = menu_path_wanted;
  if (wanted.size() <= depth || !std::equal(menu_path_.begin(), menu_path_.end(), wanted.begin())) return false;
  kit_.MC = static_cast<std::int16_t>(wanted[depth] + 1);
  if (wanted.size() > depth + 1) return true;
  menu_path_wanted.clear();
  return false;
}

void Reader::part_menu(const books::OutlineEntry& part) {
  // Held on the heap: a nested part's menu keeps one of these per level.
  const auto parent = std::make_unique<MenuLevel>(
      MenuLevel{TITLESTR, TITLELENGTH, TOTAL, MAXLENGTH, FILENAME, full_name, kit_.MENUSTR, kit_.MC});

  const auto box = books::part_title_box(outline_ ? outline_->title : std::string(), part.title);
  for (int i = 1; i <= books::config::kTitleLines; ++i) TITLESTR[i] = text::pc_text_of_line(box[i - 1]);
  MAXLENGTH = 4;
  centre_title();
  TOTAL = 0;
  for (const books::OutlineEntry& entry : part.entries) {
    if (TOTAL == books::config::kChapters) break;  // the outline holds no more; the screen could not
    ++TOTAL;
    kit_.MENUSTR[TOTAL] = text::pc_text_of_line(entry.title);
    MAXLENGTH = std::max<std::uint8_t>(MAXLENGTH, static_cast<std::uint8_t>(kit_.MENUSTR[TOTAL].size()));
    full_name[TOTAL] = entry.file;
    FILENAME[TOTAL] = full_name[TOTAL].view();
  }
  add_last_entry("BACK");
  menu_path_.push_back(static_cast<std::size_t>(parent->highlight - 1));
  kit_.MC = 1;

  for (;;) {
    if (!follow_menu_path()) show_menu();
    if (kit_.MC == TOTAL) break;
    U = console::code::Enter;
    open_entry(&part.entries);
    discard_typeahead();
    U = menumake::kNeutral;
    // A chapter to show in another part's menu: back up to where the way
    // to it parts from this one.
    if (!menu_path_wanted.empty() &&
        (menu_path_wanted.size() <= menu_path_.size() ||
         !std::equal(menu_path_.begin(), menu_path_.end(), menu_path_wanted.begin())))
      break;
  }
  menu_path_.pop_back();

  TITLESTR = parent->title;
  TITLELENGTH = parent->title_length;
  TOTAL = parent->total;
  MAXLENGTH = parent->max_length;
  FILENAME = parent->file_names;
  full_name = parent->full_names;
  kit_.MENUSTR = parent->entries;
  kit_.MC = parent->highlight;
}

}  // namespace reader
