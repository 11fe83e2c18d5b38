#pragma once
// PC text as UTF-8, for the world outside the screen (the print spooler): a
// byte below 128 stays the ASCII byte it is, every byte above 127 becomes
// the code page 437 glyph it shows, encoded in two or three bytes.

#include <string>
#include <string_view>

namespace charset {

// Appends `pc_text` to `out` as UTF-8.
void append_utf8_of_pc_text(std::string& out, std::string_view pc_text);

inline std::string utf8_of_pc_text(std::string_view pc_text) {
  std::string out;
  append_utf8_of_pc_text(out, pc_text);
  return out;
}

}  // namespace charset
