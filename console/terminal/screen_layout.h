#pragma once
// Where the 80 x 25 screen sits on a terminal of any size: centred in a
// larger one, and replaced by a notice asking for a bigger window in a
// smaller one.

#include <string>
#include <vector>

namespace console {

struct ScreenLayout {
  bool fits = false;
  int top = 0;   // zero-based terminal row of screen row 1
  int left = 0;  // zero-based terminal column of screen column 1
  friend bool operator==(const ScreenLayout&, const ScreenLayout&) = default;
};

ScreenLayout layout_for(int columns, int rows);

// The notice for a terminal too small for the screen, as lines no longer than
// `columns` (words longer than a line are cut).
std::vector<std::string> size_notice(int columns, int rows);

}  // namespace console
