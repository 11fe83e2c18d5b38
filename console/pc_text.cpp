#include "console/pc_text.h"

#include "console/cp437.h"

namespace console {

namespace {

constexpr PcText text(char c) { return PcText{{c, 0, 0}, 1}; }
constexpr PcText kNothing{{0, 0, 0}, 0};

bool is_blank_space(char32_t cp) {
  return cp == 0x00A0 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F;
}

bool is_invisible(char32_t cp) {
  return cp == 0x00AD || (cp >= 0x200B && cp <= 0x200D) || cp == 0x2060 || cp == 0xFEFF;
}

}  // namespace

PcText pc_text_for(char32_t cp) {
  // ASCII, the control codes included, stays itself: the PC glyphs for
  // bytes 1-31 are not what a decoded control code means.
  if (cp < 0x80) return text(static_cast<char>(cp));
  switch (cp) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
      return text('\'');
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
      return text('"');
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2212:
      return text('-');
    case 0x2014: case 0x2015:
      return PcText{{'-', '-', 0}, 2};
    case 0x2026:
      return PcText{{'.', '.', '.'}, 3};
    case 0x2022:
      // The PC's own bullet is byte 7, the bell; the small dot 0xF9 is safe.
      return text(static_cast<char>(0xF9));
    default:
      break;
  }
  // A plain blank even where the PC has a non-breaking space (0xFF): it
  // looks the same and searches as a blank.
  if (is_blank_space(cp)) return text(' ');
  if (is_invisible(cp)) return kNothing;
  // A glyph whose byte is a control the screen acts on (bell, backspace,
  // line feed, carriage return) or the end-of-file mark would break the line
  // it stands in, so it reads as an unknown character.
  if (auto byte = unicode_to_cp437(cp)) {
    if (*byte != 7 && *byte != 8 && *byte != 10 && *byte != 13 && *byte != 26)
      return text(static_cast<char>(*byte));
  }
  return text('?');
}

}  // namespace console
