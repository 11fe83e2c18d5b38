// The Reader itself: its construction over a book, its run from start-up to
// the end, and the key reads every part shares.

#include "reader/reader.h"

#include "console/pc_key.h"

namespace reader {

Reader::Reader(console::Platform& platform, const books::BookFiles& book, printing::Printer& printer,
               ScreenSize size)
    : Reader(platform, &book, nullptr, printer, size) {}

Reader::Reader(console::Platform& platform, const books::FileBook& book, printing::Printer& printer,
               ScreenSize size)
    : Reader(platform, nullptr, &book, printer, size) {}

Reader::Reader(console::Platform& platform, const books::BookFiles* directory, const books::FileBook* file_book,
               printing::Printer& printer, ScreenSize size)
    : LST(printer),
      screen_(size),
      con_(platform),
      music_(con_),
      kit_(con_, music_),
      directory_(directory),
      file_book_(file_book) {
  con_.on_terminal_resize = [this] {
    if (screen_.viewing) fit_page();
  };
}

ProgramEnd Reader::run() {
  try {
    startup();
    recall_place();
    for (;;) {
      viewer.FIRSTTIME = true;
      MAINMENU();
      discard_typeahead();
      U = menumake::kNeutral;
    }
  } catch (const ProgramEnd& end) {
    con_.flush();
    return end;
  } catch (const console::PlatformStop&) {
    // A signal (or a test's script run dry) in a chapter: its place is kept,
    // and written with the longer wait when that write found the lock held.
    keep_place();
    keep_last_place();
    throw;
  }
}

void Reader::discard_typeahead() {
  while (con_.KEYPRESSED()) U = con_.READKEY();
}

std::uint8_t Reader::read_whole_key() {
  std::uint8_t key = con_.READKEY();
  // Takes the scan code too, or the next read would mistake it for a key.
  if (key == console::code::Extended) con_.READKEY();
  return key;
}

}  // namespace reader
