#include "charset/pc_utf8.h"

#include <cassert>
#include <cstdint>

#include "charset/cp437.h"

namespace charset {

void append_utf8_of_pc_text(std::string& out, std::string_view pc_text) {
  for (char c : pc_text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);
      continue;
    }
    const char32_t cp = cp437_to_unicode(byte);
    // Every glyph of the PC set lies in the Basic Multilingual Plane and above
    // the ASCII range, so two or three bytes always hold it.
    assert(cp >= 0x80 && cp <= 0xFFFF);
    if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace charset
