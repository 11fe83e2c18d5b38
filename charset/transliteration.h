#pragma once
// The nearest plain text for a character the PC set has no glyph for, by
// ICU's transliterations: Cyrillic to Latin letters by the BGN/PCGN rules
// (щ as "shch"), Greek by the UN rules, the letters of other alphabets to
// Latin, and then everything to ASCII (œ as "oe", © as "(C)"), with the
// money and trade marks ICU leaves alone (€ as "EUR", ™ as "TM"); CJK
// ideographs and syllables are left out. Each character is transliterated
// alone, so a line of any length takes time in proportion to it; the Greek
// and Cyrillic letters are looked up in a table built on first use, and
// nothing here runs for a character the PC set has.

#include <string>

namespace charset {

// The ASCII text for `code_point`, or "" when nothing fits.
std::string transliterated(char32_t code_point);

// True for a Greek or Cyrillic letter: shown in Latin letters even where
// the PC set has a glyph for it (α, Σ), so that a word reads in one script.
bool is_greek_or_cyrillic(char32_t code_point);

}  // namespace charset
