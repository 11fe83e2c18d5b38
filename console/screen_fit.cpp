#include "console/screen_fit.h"

#include <algorithm>

namespace console {
namespace {

// Whether the screen is shown with its spare row left out.
bool drops_spare_row(const ScreenModel& screen, TerminalSize size) {
  return size.rows < screen.rows() && screen.spare_row() >= 1 && screen.spare_row() <= screen.rows();
}

}  // namespace

bool screen_fits(const ScreenModel& screen, TerminalSize size) {
  if (size.columns < screen.columns()) return false;
  if (size.rows >= screen.rows()) return true;
  return size.rows == screen.rows() - 1 && drops_spare_row(screen, size);
}

ScreenModel screen_on_terminal(const ScreenModel& screen, TerminalSize size) {
  if (size == TerminalSize{screen.columns(), screen.rows()}) return screen;
  const bool drop = drops_spare_row(screen, size);
  const int shown_rows = screen.rows() - (drop ? 1 : 0);
  const int left = (size.columns - screen.columns()) / 2;  // margin columns before the screen
  // Margin rows above it; a screen taller than the terminal (drawn for a
  // size the program has not yet followed) shows its top rows.
  const int top = std::max(0, (size.rows - shown_rows) / 2);
  // The terminal row of each screen row (0 for the row left out), and back.
  auto terminal_row = [&](int row) {
    if (drop && row == screen.spare_row()) return 0;
    return top + row - (drop && row > screen.spare_row() ? 1 : 0);
  };
  auto screen_row = [&](int row) {
    int r = std::clamp(row - top, 1, shown_rows);
    if (drop && r >= screen.spare_row()) ++r;
    return r;
  };
  ScreenModel out(size.columns, size.rows);
  for (int row = 1; row <= size.rows; ++row) {
    const int from_row = screen_row(row);
    const bool inside_rows = row > top && row <= top + shown_rows;
    for (int column = 1; column <= size.columns; ++column) {
      const int from_column = std::clamp(column - left, 1, screen.columns());
      const Cell& edge = screen.cell(from_column, from_row);
      const bool inside = inside_rows && column > left && column <= left + screen.columns();
      out.set_cell(column, row,
                   inside ? edge : Cell{' ', static_cast<std::uint8_t>(edge.attr & ~kBlinkBit)});
    }
  }
  const int cursor_row = terminal_row(screen.cursor_row());
  out.gotoxy(left + screen.cursor_column(), std::clamp(cursor_row, 1, size.rows));
  out.set_textattr(screen.textattr());
  return out;
}

}  // namespace console
