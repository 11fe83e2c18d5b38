// The book shell's way out: EXITPROC and the end of a run with its code,
// the book's place written if it is not yet, the screen left cleared white
// on black.

#include "reader/reader.h"

namespace reader {

void Reader::EXITPROC() { end_program({0, {}}); }

void Reader::end_program(ProgramEnd end) {
  // The place left in the last chapter read is in the store before the run
  // ends, unless another reader holds the places file all the while.
  keep_last_place();
  end.note = end_note_;
  INFILE.close();
  music_.SOUNDDOWN();
  use_composition_screen(console::ScreenModel::kRows);
  con_.WINDOW(1, 1, con_.columns(), con_.rows());
  con_.TEXTCOLOR(15);
  con_.TEXTBACKGROUND(0);
  con_.CLRSCR();
  throw end;
}

}  // namespace reader
