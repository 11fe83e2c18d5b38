// The book shell's opening of a book directory's files by name (CHECKFILE),
// with its two screens for a file that cannot be read.

#include <cassert>
#include <cerrno>
#include <cstddef>

#include "reader/reader.h"
#include "charset/utf8_decode.h"

namespace reader {
namespace {
using books::config::kConfigName;

// The one line main prints when book.cfg did not open: where the book is
// and, unless the file is simply not there, the system's reason.
std::string config_failure(const books::BookFiles& book, const books::OpenedFile& file) {
  const std::string location = book.location();
  const std::string where = location.empty() ? "the book" : "'" + location + "'";
  const bool missing = file.refusal == books::Refusal::kMissing ||
                       (file.refusal == books::Refusal::kNone && file.error == ENOENT);
  if (missing) return "no book.cfg in " + where;
  return "cannot open book.cfg in " + where + ": " + books::refusal_text(file);
}
}  // namespace

void Reader::show_cannot_read(std::string_view shown) {
  // The messages fill the top rows only.
  use_composition_screen(console::ScreenModel::kRows);
  kit_.WHOLEWINDOW();
  con_.CLRSCR();
  con_.writeln("CANNOT READ FILE: " + std::string(shown));
  con_.writeln();
  con_.writeln("Perhaps it is missing or misplaced.");
}

bool Reader::back_to_menu_after_unread_chapter() {
  con_.writeln("Press any key to return to menu.");
  con_.writeln();
  U = con_.READKEY();
  U = menumake::kNeutral;
  con_.CLRSCR();
  return false;
}

bool Reader::CHECKFILE() {
  assert(directory_ && "a book made from a file opens its chapters by index");
  // full_name holds the whole name line; FILENAME its first 12 characters.
  // CC is a menu entry, 1..TOTAL.
  const auto cc = static_cast<std::size_t>(menu.CC);
  const std::string_view name = menu.FILENAME[cc];
  const bool long_name = menu.full_name[cc].size() > name.size();
  const books::OpenedFile file = books::open_chapter_file(*directory_, menu.full_name[cc]);
  if (file.ok()) {
    INFILE.attach(file.fd, file.rules);
    return true;
  }

  // Names are kept as the file system's bytes; the screen shows them as the
  // PC characters they stand for.
  const std::string shown = charset::pc_text_of_line(long_name ? menu.full_name[cc].view() : name);
  show_cannot_read(shown);
  if (name != kConfigName) return back_to_menu_after_unread_chapter();
  con_.TEXTCOLOR(15);
  con_.TEXTBACKGROUND(0);
  con_.CLRSCR();
  con_.writeln();
  con_.writeln("Cannot find file BOOK.CFG, which is essential.");
  con_.writeln("Press any key to return to DOS");
  con_.READKEY();
  end_program({1, config_failure(*directory_, file)});
}

}  // namespace reader
