// The book shell's chapter menu for a book directory (MAINMENU) and the menu
// screen every menu is drawn on (show_menu).

#include <cstddef>

#include "console/pc_key.h"
#include "reader/reader.h"

namespace reader {
namespace {

// The menu box's left column: centred in the right half of the screen, but
// moved left as far as a wide entry needs so that the frame (w + 4 columns)
// and the shadow column left of it stay on the screen. The shadow row then
// ends at column 79 at the most, so the bottom-right cell is never written
// and the screen never scrolls.
std::uint8_t menu_column(std::uint8_t max_length) {
  constexpr int half = static_cast<int>(books::config::kMenuHalfColumns);
  constexpr int frame = static_cast<int>(books::config::kMenuFrameColumns);
  int x = (half - max_length) / 2 + half;
  int rightmost_fit = console::ScreenModel::kColumns + 1 - (max_length + frame);
  if (x > rightmost_fit) x = rightmost_fit;
  if (x < 2) x = 2;
  return static_cast<std::uint8_t>(x);
}

}  // namespace

void Reader::MAINMENU() {
  if (from_file()) {
    file_book_menu();
    return;
  }
  show_menu();
  // The menu closes on Enter, which Esc stands for on the last entry.
  U = console::code::Enter;
  if (kit_.MC == menu.TOTAL) EXITPROC();
  menu.CC = kit_.MC;
  if (CHECKFILE() && menu.FILENAME[static_cast<std::size_t>(menu.CC)] != books::config::kConfigName) {
    viewer.FIRSTTIME = true;
    FIRSTINFO();
  }
  INFILE.close();
}

void Reader::show_menu() {
  // Row 1 is blank whatever the book: a full menu starts on row 2.
  use_composition_screen(1);
  kit_.WHOLEWINDOW();
  con_.CLRSCR();

  kit_.draw_frame(3, 21, 39, 24);
  con_.GOTOXY(5, 22);
  con_.write("Use arrow keys to select chapter,");
  con_.GOTOXY(5, 23);
  con_.write("  then press the [Enter] key.");

  kit_.WHOLEBOX(static_cast<std::uint8_t>((40 - menu.TITLELENGTH) / 2), 3, menu.TITLELENGTH, 7);
  for (std::size_t i = 1; i <= 5; ++i) {
    con_.GOTOXY(2, static_cast<int>(i) + 1);
    con_.write(menu.TITLESTR[i].view());
  }

  // A full menu (20 chapters and QUIT) starts a row higher to end above the
  // bottom row.
  const std::uint8_t top = menu.TOTAL < books::config::kChapters ? 3 : 2;
  kit_.MENU(menu_column(menu.MAXLENGTH), top, menu.MAXLENGTH, menu.TOTAL);
}

}  // namespace reader
