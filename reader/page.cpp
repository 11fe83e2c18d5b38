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

void Reader::WAIT() {
  con_.WINDOW(1, 25, 80, 25);
  con_.TEXTCOLOR(kit_.WINTEXT + 128);
  con_.TEXTBACKGROUND(kit_.WINBACK);
  con_.CLRSCR();
  con_.write("                      Loading file, please wait one moment");
  con_.WINDOW(1, 1, 80, 24);
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
  // The screen is otherwise sent out only when the program waits; the notice
  // has to be seen during the slow step that follows it.
  con_.flush();
}

void Reader::MENUBAR() {
  auto wrap = [](std::int16_t& colour) {
    if (colour > 15) colour = 0;
    if (colour < 0) colour = 15;
  };
  wrap(kit_.WINBACK);
  wrap(kit_.WINTEXT);
  con_.WINDOW(1, 25, 80, 25);
  con_.TEXTCOLOR(kit_.WINTEXT);
  con_.TEXTBACKGROUND(kit_.WINBACK);
  con_.CLRSCR();
  con_.write("     Use arrows & Page keys. Press <F1> for Help & Options. <Esc> to Quit. ");
  con_.WINDOW(1, 1, 80, 24);
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
}

}  // namespace reader
