#pragma once
// Where the 80 x 25 screen sits on a terminal of any size: centred in a
// larger one, and replaced by a notice asking for a bigger window in a
// smaller one.

#include <string>
#include <vector>

#include "console/pc_key.h"
#include "console/screen_fit.h"

namespace console {

struct ScreenLayout {
  bool fits = false;
  int top = 0;   // zero-based terminal row of screen row 1
  int left = 0;  // zero-based terminal column of screen column 1
  friend bool operator==(const ScreenLayout&, const ScreenLayout&) = default;
};

ScreenLayout layout_for(int columns, int rows);

// The notice for a terminal too small for the screen, as lines no longer than
// `columns` (words longer than a line are cut): the size needed, the size
// seen, and the keys that quit from it.
std::vector<std::string> size_notice(int columns, int rows, TerminalSize needed = {});

// What a key typed while the notice shows does. Other keys are dropped, so
// that nothing happens unseen; but a terminal that cannot be enlarged (many
// open at 80 x 24) must still let the reader out.
enum class NoticeKey {
  kDropped,    // ignored
  kQuit,       // Esc or q: the program ends as on its own way out (status 0)
  kInterrupt,  // Ctrl-C: the program ends as by SIGINT
};
NoticeKey notice_key(PcKey key);

}  // namespace console
