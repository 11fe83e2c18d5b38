#pragma once
// How the program's screen is shown on a terminal of another size: centred
// in a larger one, the margins blank in the colours of the screen's nearest
// edge (so the page colours reach across a wide terminal), and on a terminal
// one row shorter with the screen's spare row left out.

#include "console/screen_model.h"

namespace console {

// A terminal's size in cells.
struct TerminalSize {
  int columns = ScreenModel::kColumns;
  int rows = ScreenModel::kRows;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The smallest terminal the reader fills: one row less than the 80 x 25
// screen, which every screen can spare.
constexpr TerminalSize kSmallestTerminal{ScreenModel::kColumns, ScreenModel::kRows - 1};

// True when `screen` can be shown on a terminal of `size`: it is at least as
// wide, and as tall or (leaving out the spare row) one row less.
bool screen_fits(const ScreenModel& screen, TerminalSize size);

// The whole terminal of `size` as it shows `screen` (at least as wide): the
// screen centred, each margin cell blank in the attribute of the screen's
// nearest edge cell without its blink, and the cursor where the screen has
// it. A screen too tall even without its spare row shows its top rows. A
// screen of the terminal's own size is returned as it is.
ScreenModel screen_on_terminal(const ScreenModel& screen, TerminalSize size);

}  // namespace console
