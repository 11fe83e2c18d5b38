// The screen's size: the 80 x 25 composition for the menus and other
// screens, the viewer's screen as tall as the terminal, and a resize followed
// while the viewer waits.

#include <algorithm>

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

void Reader::back_to_page_screen() {
  const std::int64_t top = window.top_line();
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
