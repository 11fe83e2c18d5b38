#include "reader/reader.h"

#include "console/pc_key.h"

namespace reader {

Reader::Reader(console::Platform& platform, const books::BookFiles& book, printing::Printer& printer)
    : LST(printer), con_(platform), music_(con_), kit_(con_, music_), book_(book) {}

ProgramEnd Reader::run() {
  try {
    startup();
    for (;;) {
      FIRSTTIME = true;
      MAINMENU();
      discard_typeahead();
      U = menumake::kNeutral;
    }
  } catch (const ProgramEnd& end) {
    con_.flush();
    return end;
  }
}

void Reader::discard_typeahead() {
  while (con_.KEYPRESSED()) U = con_.READKEY();
}

std::uint8_t Reader::read_whole_key() {
  std::uint8_t key = con_.READKEY();
  if (key == console::code::Extended) con_.READKEY();
  return key;
}

}  // namespace reader
