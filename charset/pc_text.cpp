#include "charset/pc_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "charset/cp437.h"
#include "charset/transliteration.h"

namespace charset {

namespace {

constexpr PcText text(char c) { return PcText{{c}, 1}; }
constexpr PcText kNothing{{}, 0};

// Up to kLongestPcText bytes of `s`.
PcText text(std::string_view s) {
  PcText t{{}, static_cast<std::uint8_t>(std::min(s.size(), kLongestPcText))};
  std::copy_n(s.data(), t.size, t.bytes);
  return t;
}

bool is_blank_space(char32_t cp) {
  return cp == 0x00A0 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F;
}

// The format characters that take no place of their own: the soft hyphen,
// the zero-width space and joiners, the word joiner and the invisible
// operators, the byte-order mark, and the marks that steer the direction of
// Hebrew and Arabic text (the left-to-right, right-to-left and Arabic letter
// marks, the embeddings, overrides and isolates, and their ends). The line
// and paragraph separators are here too: a line of text already ends where
// its line end is, so they have nothing left to show. The screen writes
// text left to right whatever the marks say, so they show nothing rather
// than a '?' each between the letters.
bool is_invisible(char32_t cp) {
  return cp == 0x00AD || cp == 0x061C || (cp >= 0x200B && cp <= 0x200F) || cp == 0x2028 || cp == 0x2029 ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x2069) ||
         cp == 0xFEFF;
}

// The code page 437 byte a character shows as, unless that byte is a control
// the screen acts on (bell, backspace, line feed, carriage return) or the
// end-of-file mark: those would break the line the character stands in.
std::optional<std::uint8_t> safe_cp437(char32_t cp) {
  const auto byte = unicode_to_cp437(cp);
  if (!byte || *byte == 7 || *byte == 8 || *byte == 10 || *byte == 13 || *byte == 26) return std::nullopt;
  return byte;
}

// The canonical decomposition of one character (at most a few code points).
int decompose(char32_t cp, utf8proc_int32_t (&into)[8], int options) {
  const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(cp), into, 8,
                                         static_cast<utf8proc_option_t>(options), nullptr);
  return n < 0 || n > 8 ? 0 : static_cast<int>(n);
}

// The nearest character with a PC byte: the composed form, or the letter
// with fewer of its marks (Ǖ as Ü, ř as r). The canonical decomposition is
// tried first, then the compatibility one (full-width and other letter
// forms); a decomposition into several letters (a ligature) has no one base
// letter and gives none.
std::optional<std::uint8_t> nearest_cp437(char32_t cp) {
  for (int options : {int{UTF8PROC_DECOMPOSE}, UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT}) {
    utf8proc_int32_t parts[8];
    const int n = decompose(cp, parts, options);
    if (n == 0 || !std::all_of(parts + 1, parts + n, [](utf8proc_int32_t part) {
          return is_combining_mark(static_cast<char32_t>(part));
        }))
      continue;
    for (int keep = n; keep >= 1; --keep) {
      utf8proc_int32_t composed[8];
      std::copy(parts, parts + keep, composed);
      const auto length =
          utf8proc_normalize_utf32(composed, keep, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE));
      if (length != 1 || static_cast<char32_t>(composed[0]) == cp) continue;
      if (auto byte = safe_cp437(static_cast<char32_t>(composed[0]))) return byte;
    }
  }
  return std::nullopt;
}

}  // namespace

bool is_letter(char32_t cp) {
  if (cp > 0x10FFFF) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

bool is_combining_mark(char32_t cp) {
  if (cp < 0x300 || cp > 0x10FFFF) return false;
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_ME;
}

char32_t compose(char32_t base, char32_t mark) {
  if (base > 0x10FFFF || mark > 0x10FFFF) return 0;
  utf8proc_int32_t pair[2] = {static_cast<utf8proc_int32_t>(base), static_cast<utf8proc_int32_t>(mark)};
  const auto length = utf8proc_normalize_utf32(pair, 2, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE));
  return length == 1 ? static_cast<char32_t>(pair[0]) : 0;
}

PcText pc_text_beyond_ascii(char32_t cp) {
  switch (cp) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
      return text('\'');
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
      return text('"');
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2212:
      return text('-');
    case 0x2014: case 0x2015:
      return text("--");
    case 0x2026:
      return text("...");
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
  if (is_greek_or_cyrillic(cp)) {
    if (const std::string latin = transliterated(cp); !latin.empty()) return text(latin);
  }
  if (auto byte = safe_cp437(cp)) return text(static_cast<char>(*byte));
  // A mark that did not compose with a letter before it shows nothing.
  if (is_combining_mark(cp)) return kNothing;
  if (auto byte = nearest_cp437(cp)) return text(static_cast<char>(*byte));
  if (const std::string plain = transliterated(cp); !plain.empty()) return text(plain);
  return text('?');
}

}  // namespace charset
