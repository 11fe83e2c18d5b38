#pragma once
// The PC text a Unicode character is shown as: its code page 437 byte where
// the set has one that is safe on a page, a plain stand-in for common
// typography, or '?'. Chapter text and typed text go through the same
// mapping, so a phrase typed finds what the screen shows.

#include <cstdint>

namespace console {

// What a decoded character becomes in PC text: zero to three bytes.
struct PcText {
  char bytes[3];
  std::uint8_t size;
};

// The PC text for a code point: its code page 437 byte where it has one, a
// plain stand-in for common typography (curly quotes, dashes, ellipsis, odd
// spaces), nothing for invisible format characters, otherwise '?'.
PcText pc_text_for(char32_t code_point);

}  // namespace console
