// The menus of a book made from a file: each level of its outline, the top
// one with QUIT and a part's with BACK, is filled straight from the outline
// into the menu on screen, drawn and run as the chapter menu of a book
// directory is. A part's entry opens a menu of its own entries; BACK (or
// Esc) returns to the menu it came from, filled again from its own level.

#include <optional>

#include "charset/utf8_decode.h"
#include "console/pc_key.h"
#include "reader/reader.h"
#include "text/blanks.h"

namespace reader {

void Reader::fill_menu(const std::vector<books::OutlineEntry>& level,
                       const std::array<std::string, books::kTitleBoxLines>& box, std::string_view last) {
  for (std::size_t i = 1; i <= books::config::kTitleLines; ++i) menu.TITLESTR[i] = charset::pc_text_of_line(box[i - 1]);
  // The box is centred before the entries widen MAXLENGTH, as GETCFG does:
  // a title line holds no more than its 34 characters.
  menu.MAXLENGTH = 4;
  menu.centre_title();
  menu.TOTAL = 0;
  for (const books::OutlineEntry& entry : level) {
    if (menu.TOTAL == books::config::kChapters) break;  // the outline holds no more; the screen could not
    ++menu.TOTAL;
    kit_.MENUSTR[menu.TOTAL] = charset::pc_text_of_line(entry.title);
    menu.MAXLENGTH = std::max<std::uint8_t>(menu.MAXLENGTH, static_cast<std::uint8_t>(kit_.MENUSTR[menu.TOTAL].size()));
  }
  add_last_entry(last);
}

void Reader::file_book_menu() {
  const books::Outline& outline = file_book_->outline();
  if (!land_in(outline.entries)) menu.landing.reset();
  fill_menu(outline.entries, file_book_->title_box(), "QUIT");
  show_menu();
  // The menu closes on Enter, which Esc stands for on the last entry.
  U = console::code::Enter;
  if (kit_.MC == menu.TOTAL) EXITPROC();
  open_entry(outline.entries);
}

void Reader::open_entry(const std::vector<books::OutlineEntry>& level) {
  const auto index = static_cast<std::size_t>(kit_.MC - 1);
  if (index >= level.size()) return;
  const books::OutlineEntry& entry = level[index];
  if (entry.is_part()) {
    part_menu(entry);
    return;
  }
  if (open_book_chapter(entry.chapter)) {
    viewer.FIRSTTIME = true;
    FIRSTINFO();
    // A search went on into another chapter: the menus land on it.
    if (menu.open_chapter != entry.chapter) menu.landing = menu.open_chapter;
  }
  INFILE.close();
}

bool Reader::land_in(const std::vector<books::OutlineEntry>& level) {
  while (menu.landing) {
    const std::optional<std::size_t> at = books::entry_holding(level, *menu.landing);
    if (!at) return false;
    kit_.MC = static_cast<std::int16_t>(*at + 1);
    if (!level[*at].is_part()) {
      menu.landing.reset();
      break;
    }
    open_entry(level);
  }
  return true;
}

void Reader::part_menu(const books::OutlineEntry& part) {
  const std::int16_t highlight = kit_.MC;  // the part's entry in the menu it was opened from
  const auto box = books::part_title_box(file_book_->outline().title, part.title);
  kit_.MC = entry_to_highlight(part.entries);
  for (;;) {
    if (!land_in(part.entries)) break;
    fill_menu(part.entries, box, "BACK");
    show_menu();
    if (kit_.MC == menu.TOTAL) break;
    U = console::code::Enter;
    open_entry(part.entries);
    discard_typeahead();
    U = menumake::kNeutral;
  }
  kit_.MC = highlight;
}

bool Reader::open_book_chapter(std::size_t chapter) {
  const books::OpenedFile file = file_book_->open_chapter(chapter);
  if (file.ok()) {
    menu.open_chapter = chapter;
    INFILE.attach(file.fd, file.rules);
    return true;
  }
  // The chapter is part of the book's own memory, so this is a system short
  // of descriptors: told as a chapter that cannot be read.
  show_cannot_read(charset::pc_text_of_line(file_book_->chapter_title(chapter)));
  return back_to_menu_after_unread_chapter();
}

std::string Reader::chapter_title() const {
  if (from_file()) return charset::pc_text_of_line(file_book_->chapter_title(menu.open_chapter));
  return std::string(text::trim_padding(kit_.MENUSTR[static_cast<std::size_t>(menu.CC)].view()));
}

}  // namespace reader
