// The viewer's page and status line: the page drawn from the window
// (DOSOMETHING), the page and status windows, the loading notice (WAIT) and
// the key hints (MENUBAR).

#include "reader/reader.h"

namespace reader {

void Reader::DOSOMETHING() {
  LineWindow& w = window;
  con_.CLRSCR();
  if (w.DC > w.LIMIT) w.DC = w.LIMIT;
  const int first = w.DC > w.page_step() ? w.DC - w.page_step() : 1;
  for (int s = first; s < w.DC; ++s) con_.writeln(w.slot(s).view());
  if (w.DC > 0) con_.write(w.slot(w.DC).view());
}

void Reader::page_window() { con_.WINDOW(1, 1, con_.columns(), window.page()); }

void Reader::status_window() {
  const int row = window.page() + 1;
  con_.WINDOW(1, row, con_.columns(), row);
}

void Reader::status_line(std::string_view text, int text_colour) {
  status_window();
  con_.TEXTCOLOR(text_colour);
  con_.TEXTBACKGROUND(kit_.WINBACK);
  con_.CLRSCR();
  con_.write(text);
  page_window();
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
}

void Reader::WAIT() {
  status_line("                      Loading file, please wait one moment", kit_.WINTEXT + console::kBlink);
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
