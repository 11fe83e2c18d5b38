#include "epub/epub_unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

#include "charset/utf8_decode.h"

namespace books::epub {
namespace {

constexpr std::string_view soft_hyphen = "\xC2\xAD";

std::string without_soft_hyphens(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (;;) {
    const std::size_t found = text.find(soft_hyphen, at);
    out.append(text.substr(at, found - at));
    if (found == std::string_view::npos) return out;
    at = found + soft_hyphen.size();
  }
}

// True when every code point is one NFC leaves alone whatever stands beside
// it: below U+0300 (where the combining marks start) or general punctuation
// from U+2002 (U+2000 and U+2001 map to U+2002 and U+2003), such as the curly
// quotes and dashes of most books. Normalising is the costly part of a
// book's layout; this lets most paragraphs skip it.
bool already_composed(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const charset::DecodedCharacter decoded = charset::decode_at(text, at);
    if (decoded.size == 0) return false;
    const char32_t code_point = decoded.code_point;
    if (code_point >= 0x300 && (code_point < 0x2002 || code_point > 0x206F)) return false;
    at += decoded.size;
  }
  return true;
}

}  // namespace

bool needs_composing(std::string_view utf8) {
  return utf8.find(soft_hyphen) != std::string_view::npos || !already_composed(utf8);
}

std::string composed_text(std::string_view utf8) {
  std::string text = without_soft_hyphens(utf8);
  if (already_composed(text)) return text;
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t size =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &composed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (size < 0) return text;
  std::string result(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(size));
  std::free(composed);
  return result;
}

}  // namespace books::epub
