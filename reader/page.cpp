#include "reader/reader.h"

namespace reader {

void Reader::DOSOMETHING() {
  con_.CLRSCR();
  if (DC > LIMIT) DC = LIMIT;
  if (DC > 23) {
    for (int s = DC - 23; s < DC; ++s) con_.writeln(THING[s].view());
  } else if (DC > 1) {
    for (int s = 1; s < DC; ++s) con_.writeln(THING[s].view());
  }
  if (DC > 0) con_.write(THING[DC].view());
}

void Reader::status_line(std::string_view text, int text_colour) {
  con_.WINDOW(1, 25, 80, 25);
  con_.TEXTCOLOR(text_colour);
  con_.TEXTBACKGROUND(kit_.WINBACK);
  con_.CLRSCR();
  con_.write(text);
  con_.WINDOW(1, 1, 80, 24);
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
}

void Reader::WAIT() {
  status_line("                      Loading file, please wait one moment", kit_.WINTEXT + 128);
  // The screen is otherwise sent out only when the program waits; the notice
  // has to be seen during the slow step that follows it.
  con_.flush();
}

void Reader::MENUBAR() {
  menumake::wrap_colour(kit_.WINBACK);
  menumake::wrap_colour(kit_.WINTEXT);
  status_line("     Use arrows & Page keys. Press <F1> for Help & Options. <Esc> to Quit. ", kit_.WINTEXT);
}

}  // namespace reader
