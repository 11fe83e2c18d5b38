#include "charset/transliteration.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "charset/pc_text.h"

namespace charset {
namespace {

// Accents off, ligatures apart, symbols spelled out: cheap, a tenth of a
// microsecond a character.
constexpr const char* kToAscii = "Latin-ASCII";
// Other scripts to Latin letters, each filtered to the script it is for;
// tens of microseconds a character. A filter before the first transform
// would filter the whole chain: the chain opens with one that does nothing.
constexpr const char* kToLatin =
    "Any-Null; [:Cyrillic:] Russian-Latin/BGN; [:Greek:] Greek-Latin/UNGEGN; Any-Latin; Latin-ASCII";

constexpr char32_t kFirstTabled = 0x370;  // the Greek and Coptic block's start
constexpr char32_t kLastTabled = 0x52F;   // the Cyrillic Supplement block's end

// An ICU transliterator made on first use (loading its rules takes a few
// milliseconds) and never changed after; null when ICU cannot make it.
using Made = std::unique_ptr<icu::Transliterator>;
Made make(const char* id) {
  UErrorCode status = U_ZERO_ERROR;
  Made t(icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
  return U_SUCCESS(status) ? std::move(t) : nullptr;
}
const icu::Transliterator* to_ascii() {
  static const Made made = make(kToAscii);
  return made.get();
}
const icu::Transliterator* to_latin() {
  static const Made made = make(kToLatin);
  return made.get();
}

// Symbols that Latin-ASCII keeps as they are.
const char* plain_symbol(char32_t code_point) {
  switch (code_point) {
    case U'\u20AC': return "EUR";
    case U'\u2122': return "TM";
    case U'\u2116': return "No";
    default: return nullptr;
  }
}

bool is_printable_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// What `t` makes of `code_point` after the text `before` (which it makes
// into `before_latin`), when that is printable ASCII throughout.
std::string ask(const icu::Transliterator* t, char32_t code_point, std::u32string_view before = {},
                std::string_view before_latin = {}) {
  if (t == nullptr) return {};
  icu::UnicodeString text;
  for (char32_t c : before) text.append(static_cast<UChar32>(c));
  text.append(static_cast<UChar32>(code_point));
  t->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  if (!out.starts_with(before_latin)) return {};
  out.erase(0, before_latin.size());
  return is_printable_ascii(out) ? out : std::string();
}

// A Cyrillic letter as it reads inside a word (е as "e", not the "ye" that
// starts one), else alone; a Greek letter alone.
std::string latin_letter(char32_t code_point) {
  if (code_point >= 0x400) {
    if (std::string inside = ask(to_latin(), code_point, U"\u0431", "b"); !inside.empty()) return inside;
  }
  return ask(to_latin(), code_point);
}

// The Greek and Cyrillic letters, every one asked of ICU once.
const std::string& tabled(char32_t code_point) {
  static const auto table = [] {
    auto made = std::make_unique<std::array<std::string, kLastTabled - kFirstTabled + 1>>();
    for (char32_t cp = kFirstTabled; cp <= kLastTabled; ++cp) (*made)[cp - kFirstTabled] = latin_letter(cp);
    return made;
  }();
  return (*table)[code_point - kFirstTabled];
}

// CJK ideographs and syllables (radicals to Hangul, the compatibility
// ideographs, the supplementary planes' ideographs): ICU finds their
// readings slowly and a character alone does not give them well, so they
// show as '?'.
bool is_ideographic(char32_t code_point) {
  return (code_point >= 0x2E80 && code_point <= 0xD7FF) || (code_point >= 0xF900 && code_point <= 0xFAFF) ||
         code_point >= 0x20000;
}

}  // namespace

bool is_greek_or_cyrillic(char32_t code_point) {
  return code_point >= kFirstTabled && code_point <= kLastTabled;
}

std::string transliterated(char32_t code_point) {
  if (const char* symbol = plain_symbol(code_point)) return symbol;
  if (is_greek_or_cyrillic(code_point)) return tabled(code_point);
  if (code_point < 0x80 || code_point > 0x10FFFF || is_ideographic(code_point)) return {};
  if (std::string plain = ask(to_ascii(), code_point); !plain.empty()) return plain;
  return is_letter(code_point) ? ask(to_latin(), code_point) : std::string();
}

}  // namespace charset
