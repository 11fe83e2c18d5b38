#pragma once
// Small verbs the reader's tests share: a key from a character, a screen row
// without its trailing blanks, a run of rows, the menu's entries, and the status line's key
// hints as the screen shows them (in a book made from a file, with the
// place after them).

#include <cstdint>
#include <string>
#include <vector>

#include "console/pc_key.h"
#include "console/screen_model.h"
#include "testkit/numbered_lines.h"

namespace reader::testing {

// The status line between screens: the key hints, five blanks before, the
// rest of the 80 columns blank.
inline const std::string kStatusHints =
    "     Use arrows & Page keys. Press <F1> for Help & Options. <Esc> to Quit.      ";

// The status line of a book made from a file in the viewer: the key hints
// (columns 1-75), then the place in the chapter, right-aligned in columns
// 76-79.
inline std::string status_with_place(const std::string& percent) {
  return kStatusHints.substr(0, 75) + std::string(4 - percent.size(), ' ') + percent + " ";
}

// The ordinary key for a character.
constexpr console::PcKey key(char c) { return console::PcKey::character(static_cast<std::uint8_t>(c)); }

// The text of line n of a chapter made by numbered_lines(n): "line n".
inline std::string line(std::int64_t n) { return testkit::numbered_line({}, static_cast<int>(n)); }

// A screen row without its trailing blanks.
inline std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Rows first..last of a screen, each without its trailing blanks.
inline std::vector<std::string> rows_of(const console::ScreenModel& s, int first, int last) {
  std::vector<std::string> rows;
  for (int r = first; r <= last; ++r) rows.push_back(trimmed(s.row_text(r)));
  return rows;
}

// A row's text with the frame, the shadow and empty cells as blanks.
inline std::string plain(const console::ScreenModel& s, int r) {
  std::string text = s.row_text(r);
  for (char& c : text)
    if (c == '\xBA' || c == '\xDB' || c == '\0') c = ' ';
  return text;
}

// Text without the blanks around it.
inline std::string unpadded(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : trimmed(text.substr(first));
}

// The menu's entries top to bottom, without their frame and padding.
inline std::vector<std::string> menu_entries(const console::ScreenModel& s) {
  std::vector<std::string> shown;
  for (int r = 2; r <= 23; ++r) {
    const std::string right = s.row_text(r).substr(40);
    const std::size_t open = right.find('\xBA');
    const std::size_t close = right.rfind('\xBA');
    if (open == std::string::npos || close == open) continue;
    const std::string entry = unpadded(plain(s, r).substr(40 + open + 1, close - open - 1));
    if (!entry.empty()) shown.push_back(entry);
  }
  return shown;
}

}  // namespace reader::testing
