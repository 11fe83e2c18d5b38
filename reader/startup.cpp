// The book shell's start-up: the colours and sound, book.cfg read into the
// menu part (GETCFG), and the menu's entries padded (ADDCFG, LENGTHEN).

#include <algorithm>
#include <cstring>

#include "book/book_config_file.h"
#include "reader/reader.h"

namespace reader {

void Reader::startup() {
  kit_.MAINTEXT = 0;
  kit_.MAINBACK = 15;
  kit_.WINTEXT = 15;
  kit_.WINBACK = 1;
  kit_.BORDER = 10;
  music_.MUSICON = music_.on_at_start;
  kit_.MC = 1;
  U = menumake::kNeutral;
  if (from_file()) {
    // No book.cfg: the menu is the top level of the book's outline.
    fill_menu(file_book_->outline().entries, file_book_->title_box(), "QUIT");
  } else {
    GETCFG();
    ADDCFG();
  }
  music_.SOUNDUP();
}

void Reader::check_config_read() {
  int error = INFILE.read_error();
  if (error == 0) return;
  throw ProgramEnd{error, "Runtime error " + std::to_string(error) + ": cannot read book.cfg: " +
                              std::strerror(error)};
}

void Reader::GETCFG() {
  menu.CC = 1;
  menu.MAXLENGTH = 4;
  menu.FILENAME[1] = books::config::kConfigName;
  menu.full_name[1] = books::config::kConfigName;
  CHECKFILE();  // returns only when book.cfg opened

  const books::BookConfig config = books::read_book_config(INFILE);
  check_config_read();

  // Each line is cut to what its slot keeps: 34 characters of a title
  // line, 68 of a chapter title (the book check's warning about long
  // titles counts with the same width), the first 12 bytes of a name
  // beside the whole name line.
  static_assert(menumake::MenuEntry::capacity == books::config::kChapterTitleKept);
  static_assert(decltype(menu.full_name)::value_type::capacity == books::kNameKept);
  for (std::size_t i = 1; i <= books::config::kTitleLines; ++i) menu.TITLESTR[i] = config.title_box[i - 1].shown;
  menu.centre_title();
  if (!config.sound) music_.MUSICON = false;
  menu.CENTER = config.centre;

  menu.TOTAL = 0;
  for (const books::ConfigChapter& chapter : config.chapters) {
    ++menu.TOTAL;
    kit_.MENUSTR[menu.TOTAL] = chapter.title.shown;
    menu.MAXLENGTH = std::max<std::uint8_t>(menu.MAXLENGTH, static_cast<std::uint8_t>(kit_.MENUSTR[menu.TOTAL].size()));
    menu.full_name[menu.TOTAL] = chapter.name.name();
    menu.FILENAME[menu.TOTAL] = chapter.name.dos_name();
  }
}

void MenuState::centre_title() {
  TITLELENGTH = MAXLENGTH;
  for (std::size_t i = 1; i <= books::config::kTitleLines; ++i)
    TITLELENGTH = std::max<std::uint8_t>(TITLELENGTH, static_cast<std::uint8_t>(TITLESTR[i].size()));
  // Centre each title line: an odd blank ends up on the right.
  for (std::size_t i = 1; i <= books::config::kTitleLines; ++i) {
    while (TITLESTR[i].size() < TITLELENGTH) {
      TITLESTR[i].append(' ');
      if (TITLESTR[i].size() < TITLELENGTH) TITLESTR[i].prepend(' ');
    }
  }
}

void Reader::ADDCFG() { add_last_entry("QUIT"); }

void Reader::add_last_entry(std::string_view last) {
  ++menu.TOTAL;
  kit_.MENUSTR[menu.TOTAL] = last;
  for (std::size_t entry = 1; entry <= menu.TOTAL; ++entry) {
    kit_.MENUSTR[entry] = " " + kit_.MENUSTR[entry].str() + " ";
    LENGTHEN(entry);
  }
}

void Reader::LENGTHEN(std::size_t number) {
  menumake::MenuEntry& entry = kit_.MENUSTR[number];
  const std::size_t width = std::min<std::size_t>(menu.MAXLENGTH + 2, menumake::MenuEntry::capacity);
  while (entry.size() < width) {
    entry.append(' ');
    if (menu.CENTER && entry.size() < width) entry.prepend(' ');
  }
}

}  // namespace reader
