#pragma once
// Everything the chapter window is at one moment: the slots, the counters
// and where the file stands, to compare a fast path with the line-by-line
// loop it replaces.

#include <vector>
#include <cstdint>
#include <string>

#include "reader/reader.h"

namespace reader::testing {

struct WindowState {
  std::vector<std::string> slots;  // THING[0..slots()], [0] unused
  int DC = 0, LIMIT = 0;
  std::int64_t FILECOUNT = 0;
  bool MORE = false, LESS = false;
  std::uint64_t file_line = 0, file_offset = 0;  // INFILE's position
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

inline WindowState window_state_of(Reader& r) {
  WindowState w;
  w.slots.resize(static_cast<std::size_t>(r.window.slots()) + 1);
  for (int s = 1; s <= r.window.slots(); ++s)
    w.slots[static_cast<std::size_t>(s)] = std::string(r.window.slot(s).view());
  w.DC = r.window.DC;
  w.LIMIT = r.window.LIMIT;
  w.FILECOUNT = r.window.FILECOUNT;
  w.MORE = r.window.MORE;
  w.LESS = r.window.LESS;
  const text::TextFile::Position at = r.INFILE.tell();
  w.file_line = at.line;
  w.file_offset = at.offset;
  return w;
}

// The counters, the file position and the first slot, for a failure message.
inline std::string describe(const WindowState& w) {
  return "DC " + std::to_string(w.DC) + " LIMIT " + std::to_string(w.LIMIT) + " FILECOUNT " +
         std::to_string(w.FILECOUNT) + " MORE " + std::to_string(w.MORE) + " LESS " + std::to_string(w.LESS) +
         " at line " + std::to_string(w.file_line) + " offset " + std::to_string(w.file_offset) + " slot 1 \"" +
         w.slots[1] + "\"";
}

}  // namespace reader::testing
