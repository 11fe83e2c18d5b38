// The viewer's help page (F1 and J): its frame and rows (PLAINBOX, HELP).

#include <iterator>

#include "reader/reader.h"

namespace reader {
namespace {

// The help page's 22 rows; an empty string is an empty row.
constexpr const char* kHelpRows[22] = {
    "              LORVANTA by Tarrowby 000-000-0000",
    " _______________________________ HELP SCREEN _______________________________",
    " The Following keys do:",
    "",
    " [Pg Up], [Pg Dn], [Home], [End], & arrow keys : Scrolling",
    "",
    " [Esc] : To Exit chapter or Exit to DOS",
    "",
    " [F1] : Help, This screen",
    "",
    " [S] : Search for a particular word or phrase",
    "",
    " [P] : Print file to paper",
    "",
    " [F3] through [F10] or Left & Right Arrows : Change colors",
    "",
    " [1] through [9]  Autoscroll at various speeds. (Try it!) Any key to stop",
    "",
    " [T] : Turn off/on sound",
    "",
    "",
    "                                                Press any key to continue",
};

}  // namespace

void Reader::PLAINBOX() {
  kit_.WHOLEWINDOW();
  con_.TEXTCOLOR(15);
  con_.TEXTBACKGROUND(1);
  con_.CLRSCR();
  const int right = con_.columns(), bottom = con_.rows();
  kit_.draw_frame(1, 1, right, bottom - 1);
  con_.WINDOW(1, bottom, right, bottom);  // the status row, blanked in black
  con_.TEXTBACKGROUND(0);
  con_.CLRSCR();
  con_.WINDOW(2, 2, right - 1, bottom - 2);
  con_.TEXTBACKGROUND(1);
}

void Reader::HELP() {
  music_.SOUNDUP();
  // The black status row is the row an 80 x 24 terminal does without.
  use_composition_screen(console::ScreenModel::kRows);
  PLAINBOX();
  // The last row is not ended: the window would scroll.
  constexpr int last = static_cast<int>(std::size(kHelpRows)) - 1;
  for (int row = 0; row < last; ++row) con_.writeln(kHelpRows[row]);
  con_.write(kHelpRows[last]);
  discard_typeahead();
  // The key that closes the page is consumed whole: the scan code of an
  // arrow or page key must not reach the key loop as a letter.
  read_whole_key();
  U = menumake::kNeutral;
  con_.CLRSCR();
  music_.SOUNDUP();
  con_.TEXTCOLOR(kit_.MAINTEXT);
  con_.TEXTBACKGROUND(kit_.MAINBACK);
  back_to_page_screen();
  page_window();
  MENUBAR();
  con_.CLRSCR();
}

}  // namespace reader
