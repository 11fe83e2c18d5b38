#pragma once
// How many screen columns UTF-8 text takes: each character as many as the
// PC text it is shown as (a transliterated letter may take several, a mark
// that joins the letter before it none), and a byte that is not part of a
// valid UTF-8 sequence one. Menus, the laid-out text of an EPUB, the text
// book's wide lines and the title box all measure with this one rule, so
// what fits by one measure fits on the screen.

#include <cstddef>
#include <string_view>

namespace charset {

// One character of UTF-8 text: its bytes and the columns it takes.
struct Glyph {
  std::size_t size;     // bytes in the UTF-8 text (1 for a byte that is not UTF-8)
  std::size_t columns;  // screen columns
};

// The character of `utf8` starting at byte `at` (< utf8.size()).
Glyph glyph_at(std::string_view utf8, std::size_t at);

// The columns `utf8` takes.
std::size_t pc_columns(std::string_view utf8);

// True when `utf8` takes more than `columns` columns; stops looking as soon
// as it does.
bool wider_than(std::string_view utf8, std::size_t columns);

// The longest start of `utf8` that takes at most `columns` columns, cut
// between characters.
std::string_view cut_to_columns(std::string_view utf8, std::size_t columns);

}  // namespace charset
