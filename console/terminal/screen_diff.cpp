#include "console/terminal/screen_diff.h"

namespace console {

std::vector<CellPosition> ShownScreen::take_changes(const ScreenModel& screen) {
  std::vector<CellPosition> changes;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      Cell& drawn = drawn_[(row - 1) * ScreenModel::kColumns + (column - 1)];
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
