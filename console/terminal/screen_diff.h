#pragma once
// What the terminal shows, cell by cell, so that a flush sends only the cells
// of the screen model that changed since the last one.

#include <vector>

#include "console/screen_model.h"

namespace console {

struct CellPosition {
  int column;  // 1-based
  int row;     // 1-based
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

class ShownScreen {
 public:
  // The cells of `screen` that differ from what was drawn, in row order; they
  // count as drawn from now on. After invalidate(), or for a screen of
  // another size than the last, every cell is returned.
  std::vector<CellPosition> take_changes(const ScreenModel& screen);
  // The terminal's contents are unknown (cleared, resized, resumed).
  void invalidate() { valid_ = false; }

 private:
  std::vector<Cell> drawn_;  // the cells as drawn, row by row
  int columns_ = 0;          // the width drawn_ was drawn at
  bool valid_ = false;       // drawn_ is what the terminal shows
};

}  // namespace console
