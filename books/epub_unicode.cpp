/*
 * Turns UTF-8 text into its composed form without soft hyphens, so that "e" followed by U+0301
 * becomes the single character U+00E9.
 */
#include "books/epub_unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

namespace books {
namespace {

constexpr std::string_view soft_hyphen = "\xC2\xAD";

std::string without_soft_hyphens(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (;;) {
    const std::size_t found = text.find(soft_hyphen, at);
    // When nothing more is found, `found - at` is still at least the length left, so substr takes
    // the whole tail.
    out.append(text.substr(at, found - at));
    if (found == std::string_view::npos) return out;
    at = found + soft_hyphen.size();
  }
}

}  // namespace

std::string composed_text(std::string_view utf8) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::string(utf8);
  std::string text = without_soft_hyphens(utf8);
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t size =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &composed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // A negative size is an error code, as for invalid UTF-8; the text then stays uncomposed, but
  // its soft hyphens are gone.
  if (size < 0) return text;
  std::string result(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(size));
  std::free(composed);
  return result;
}

}  // namespace books
