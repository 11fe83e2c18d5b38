#pragma once
// The PC text a Unicode character is shown as: its code page 437 byte where
// the set has one that is safe on a page, a plain stand-in for common
// typography, a transliteration, or '?'. Chapter text, titles and typed
// text go through the same mapping, so a phrase typed finds what the screen
// shows, and the columns a text takes are counted in what it shows as.

#include <cstddef>
#include <cstdint>

namespace charset {

// The most bytes one character becomes ("SHCH" for Щ); a longer
// transliteration is cut.
inline constexpr std::size_t kLongestPcText = 8;

// What a decoded character becomes in PC text: zero to kLongestPcText bytes.
struct PcText {
  char bytes[kLongestPcText];
  std::uint8_t size;
};

// The PC text for a code point: its code page 437 byte where it has one
// (after composing it, so that U+212B ANGSTROM SIGN reads as the letter),
// a plain stand-in for common typography (curly quotes, dashes, ellipsis,
// odd spaces), nothing for invisible format characters and combining marks,
// the base letter of a letter the set lacks (U+0159 as 'r', U+00E3 as 'a'),
// else its transliteration (œ as "oe", € as "EUR", Greek and Cyrillic
// letters in Latin ones, even those the set has), otherwise '?'. ASCII, the
// control codes included, stays itself: the PC glyphs for bytes 1-31 are
// not what a decoded control code means. Inline, as text is mostly ASCII
// and the callers measure and map it a character at a time.
inline PcText pc_text_for(char32_t code_point);

// pc_text_for of a code point above ASCII.
PcText pc_text_beyond_ascii(char32_t code_point);

inline PcText pc_text_for(char32_t code_point) {
  if (code_point < 0x80) return PcText{{static_cast<char>(code_point)}, 1};
  return pc_text_beyond_ascii(code_point);
}

// True for a letter of any script (Unicode's categories Lu, Ll, Lt, Lm, Lo).
bool is_letter(char32_t code_point);

// True for a combining mark (an accent that follows the letter it sits on).
bool is_combining_mark(char32_t code_point);

// The one composed character that `base` followed by the combining `mark`
// makes, or 0 when they do not compose.
char32_t compose(char32_t base, char32_t mark);

}  // namespace charset
