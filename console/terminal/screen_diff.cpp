/*
 * Compares the screen model with a remembered copy of what was drawn, and updates that copy while
 * collecting the positions to send.
 */
#include "console/terminal/screen_diff.h"

namespace console {

std::vector<CellPosition> ShownScreen::take_changes(const ScreenModel& screen) {
  std::vector<CellPosition> changes;
  const std::size_t cells = static_cast<std::size_t>(screen.columns()) * static_cast<std::size_t>(screen.rows());
  // The cell count alone is not enough: 80 x 50 and 160 x 25 both have 4000 cells but place them
  // differently.
  if (drawn_.size() != cells || columns_ != screen.columns()) {
    drawn_.assign(cells, Cell{});
    columns_ = screen.columns();
    valid_ = false;
  }
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      Cell& drawn = drawn_[static_cast<std::size_t>((row - 1) * screen.columns() + (column - 1))];
      const Cell& now = screen.cell(column, row);
      if (valid_ && drawn == now) continue;
      drawn = now;
      changes.push_back({column, row});
    }
  }
  valid_ = true;
  return changes;
}

}  // namespace console
