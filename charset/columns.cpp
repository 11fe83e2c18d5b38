/*
 * Measures and cuts UTF-8 text by the columns its characters take as PC text. One shared walk
 * sizes each character in bytes and columns and hands it to a callback. The callback sums the
 * columns and can end the walk early.
 */
#include "charset/columns.h"

#include "charset/pc_text.h"
#include "charset/utf8_decode.h"

namespace charset {
namespace {

bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Calls `each(glyph)` for the characters of `utf8` in turn, until it
// returns false; plain ASCII, one column a byte, is not decoded.
template <typename Each>
void for_each_glyph(std::string_view utf8, Each each) {
  for (std::size_t at = 0; at < utf8.size();) {
    const Glyph glyph = is_ascii(utf8[at]) ? Glyph{1, 1} : glyph_at(utf8, at);
    if (!each(glyph)) return;
    at += glyph.size;
  }
}

}  // namespace

Glyph glyph_at(std::string_view utf8, std::size_t at) {
  const DecodedCharacter decoded = decode_at(utf8, at);
  // A byte that does not decode counts as one column; a size of 0 would keep the walk from
  // advancing.
  if (decoded.size == 0) return {1, 1};
  return {decoded.size, pc_text_for(decoded.code_point).size};
}

std::size_t pc_columns(std::string_view utf8) {
  std::size_t columns = 0;
  for_each_glyph(utf8, [&](Glyph glyph) {
    columns += glyph.columns;
    return true;
  });
  return columns;
}

bool wider_than(std::string_view utf8, std::size_t columns) {
  std::size_t used = 0;
  bool wider = false;
  for_each_glyph(utf8, [&](Glyph glyph) {
    used += glyph.columns;
    // Exactly `columns` is not wider.
    wider = used > columns;
    return !wider;
  });
  return wider;
}

std::string_view cut_to_columns(std::string_view utf8, std::size_t columns) {
  std::size_t used = 0;
  std::size_t keep = 0;
  for_each_glyph(utf8, [&](Glyph glyph) {
    // A character is never split: with 79 of 80 columns used, a two-column one is dropped with all
    // after it.
    if (used + glyph.columns > columns) return false;
    used += glyph.columns;
    keep += glyph.size;
    return true;
  });
  return utf8.substr(0, keep);
}

}  // namespace charset
