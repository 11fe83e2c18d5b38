/*
 * Decides what a terminal of a given size shows: the screen's offset when it fits, or else a
 * notice wrapped to the width, and what a key does while that notice is up.
 */
#include "console/terminal/screen_layout.h"

#include <sstream>

#include "console/screen_model.h"

namespace console {
namespace {

// Breaks one sentence into lines of at most `width` characters at blanks.
void wrap_into(const std::string& sentence, int width, std::vector<std::string>& lines) {
  std::istringstream words(sentence);
  std::string word, line;
  const auto w = static_cast<std::size_t>(width);
  while (words >> word) {
    // The 1 is the blank that would join the word to the line.
    if (!line.empty() && line.size() + 1 + word.size() > w) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // Cuts a word wider than the line: at width 3, "terminal" gives "ter" and "min", and "al"
    // stays to start the next line.
    while (line.size() > w) {
      lines.push_back(line.substr(0, w));
      line.erase(0, w);
    }
  }
  if (!line.empty()) lines.push_back(line);
}

}  // namespace

ScreenLayout layout_for(int columns, int rows) {
  if (columns < ScreenModel::kColumns || rows < ScreenModel::kRows) return {};
  // An odd spare row or column goes below or to the right: 30 rows give a top of 2.
  return {true, (rows - ScreenModel::kRows) / 2, (columns - ScreenModel::kColumns) / 2};
}

std::vector<std::string> size_notice(int columns, int rows, TerminalSize needed) {
  std::vector<std::string> lines;
  // At width 0 the cutting loop in wrap_into would never end.
  if (columns < 1) return lines;
  // One sentence per line where the width allows, so each reads on its own.
  wrap_into("This reader needs a terminal of at least " + std::to_string(needed.columns) + " x " +
                std::to_string(needed.rows) + ";",
            columns, lines);
  wrap_into("this one is " + std::to_string(columns) + " x " + std::to_string(rows) + ".",
            columns, lines);
  wrap_into("Please enlarge it.", columns, lines);
  wrap_into("Press Esc or q to quit.", columns, lines);
  return lines;
}

NoticeKey notice_key(PcKey key) {
  if (key == PcKey::character(27) || key == PcKey::character('q') || key == PcKey::character('Q')) {
    return NoticeKey::kQuit;
  }
  if (key == PcKey::character(3)) return NoticeKey::kInterrupt;
  return NoticeKey::kDropped;
}

}  // namespace console
