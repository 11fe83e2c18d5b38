#include <algorithm>
#include <cassert>

#include "reader/reader.h"

namespace reader {

using console::ScreenModel;

int Reader::screen_rows() const {
  if (screen_.size == ScreenSize::kClassic) return ScreenModel::kRows;
  return std::max(con_.terminal_size().rows, console::kSmallestTerminal.rows);
}

void Reader::use_composition_screen(int spare_row) {
  con_.resize(ScreenModel::kColumns, ScreenModel::kRows);
  con_.screen().set_spare_row(spare_row);
}

bool Reader::use_page_screen() {
  const int rows = screen_rows();
  con_.resize(ScreenModel::kColumns, rows);
  con_.screen().set_spare_row(0);
  if (window.page() == rows - 1) return false;
  window.set_page(rows - 1);
  return true;
}

std::int64_t Reader::top_line() const {
  const LineWindow& w = window;
  // A first load that met the end counts its lines in FILECOUNT: base 0.
  const std::int64_t base = std::max<std::int64_t>(0, w.base());
  return base + std::max(1, w.DC - w.page() + 1);
}

std::int64_t Reader::bottom_line() const {
  const LineWindow& w = window;
  return std::max<std::int64_t>(0, w.base()) + std::min(w.DC, w.LIMIT);
}

void Reader::load_window_at(std::int64_t base) {
  LineWindow& w = window;
  INFILE.rewind();
  INFILE.skip_lines(static_cast<std::uint64_t>(base));
  int read = 0;
  while (read < w.slots() && !INFILE.eof()) read_into(w.THING[++read]);
  w.MORE = read == w.slots();
  w.LIMIT = w.MORE ? LineWindow::kEndNotSeen : read;
  w.LESS = base > 0;
  w.FILECOUNT = base == 0 && !w.MORE ? read : base + w.slots();
}

// The base is the multiple of kShift that puts `top` in slot 2 or later, so
// that DC lands between the move thresholds. When the chapter ends so soon
// after that base that the window would hold less than a forward move
// leaves, the window one move earlier is loaded instead: it is the one a
// forward move to the end would have left.
void Reader::refit_window(std::int64_t top) {
  LineWindow& w = window;
  const std::int64_t shift = LineWindow::kShift;
  std::int64_t base = top >= 2 ? shift * ((top - 2) / shift) : 0;
  load_window_at(base);
  if (!w.MORE && base > 0 && w.LIMIT < w.slots() - LineWindow::kShift) {
    base -= shift;
    load_window_at(base);
  }
  const std::int64_t bottom = top - base + w.page() - 1;
  w.DC = static_cast<int>(std::min<std::int64_t>(bottom, w.LIMIT));
  if (w.LIMIT >= w.page()) w.DC = std::max(w.DC, w.page());
  assert(w.problem().empty());
}

void Reader::back_to_page_screen() {
  const std::int64_t top = top_line();
  if (use_page_screen()) refit_window(top);
}

void Reader::fit_page() {
  if (screen_rows() == con_.rows() && window.page() == con_.rows() - 1) return;
  back_to_page_screen();
  MENUBAR();
  DOSOMETHING();
  show_where(false);
}

std::uint8_t Reader::prompt_top() const {
  const int lower = std::max(0, (con_.rows() - ScreenModel::kRows) / 2);
  return static_cast<std::uint8_t>(kPromptTop + lower);
}

}  // namespace reader
