#include <algorithm>
#include <cstring>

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
  CC = 1;
  MAXLENGTH = 4;
  FILENAME[1] = books::config::kConfigName;
  full_name[1] = books::config::kConfigName;
  CHECKFILE();  // returns only when book.cfg opened

  for (int i = 1; i <= books::config::kTitleLines; ++i) read_config_line(TITLESTR[i]);
  centre_title();

  BoundedString<70> TEMPSTR;  // an option line, its first 70 characters
  read_config_line(TEMPSTR);
  if (TEMPSTR == books::config::kNoSound) music_.MUSICON = false;
  read_config_line(TEMPSTR);
  CENTER = TEMPSTR == books::config::kCenter;

  TOTAL = 0;
  // A chapter title line is read into a menu entry: the book check's
  // warning about long titles counts with the same width.
  static_assert(menumake::MenuEntry::capacity == books::config::kChapterTitleKept);
  menumake::MenuEntry title;
  for (int line = 0; line < books::config::kChapters; ++line) {
    read_config_line(title);
    if (!title.empty()) {
      ++TOTAL;
      kit_.MENUSTR[TOTAL] = title;
    }
    if (TOTAL > 0)
      MAXLENGTH = std::max<std::uint8_t>(MAXLENGTH, static_cast<std::uint8_t>(kit_.MENUSTR[TOTAL].size()));
  }

  for (int i = 1; i <= TOTAL; ++i) {
    read_config_name(full_name[i]);
    FILENAME[i] = full_name[i].view();
  }
}

void Reader::centre_title() {
  TITLELENGTH = MAXLENGTH;
  for (int i = 1; i <= books::config::kTitleLines; ++i)
    TITLELENGTH = std::max<std::uint8_t>(TITLELENGTH, static_cast<std::uint8_t>(TITLESTR[i].size()));
  // Centre each title line: an odd blank ends up on the right.
  for (int i = 1; i <= books::config::kTitleLines; ++i) {
    while (TITLESTR[i].size() < TITLELENGTH) {
      TITLESTR[i].append(' ');
      if (TITLESTR[i].size() < TITLELENGTH) TITLESTR[i].prepend(' ');
    }
  }
}

void Reader::ADDCFG() { add_last_entry("QUIT"); }

void Reader::add_last_entry(std::string_view last) {
  ++TOTAL;
  kit_.MENUSTR[TOTAL] = last;
  for (int entry = 1; entry <= TOTAL; ++entry) {
    kit_.MENUSTR[entry] = " " + kit_.MENUSTR[entry].str() + " ";
    LENGTHEN(entry);
  }
}

void Reader::LENGTHEN(int number) {
  menumake::MenuEntry& entry = kit_.MENUSTR[number];
  const std::size_t width = std::min<std::size_t>(MAXLENGTH + 2, menumake::MenuEntry::capacity);
  while (entry.size() < width) {
    entry.append(' ');
    if (CENTER && entry.size() < width) entry.prepend(' ');
  }
}

}  // namespace reader
