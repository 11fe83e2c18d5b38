#pragma once
// The rules that tell a chapter heading in a text file: a line that stands
// alone between blank lines and starts with "CHAPTER", "BOOK", "PART",
// "VOLUME" or "LETTER" (or the same capitalised) and a number in digits,
// Roman numerals or words, maybe with a title after it; a Roman numeral
// alone; or a title that a line of '=', '-' or '*' of about its length
// underlines. The opening scan asks them of the few lines that may be one.

#include <cstddef>
#include <string_view>

namespace books::textbook {

inline constexpr std::size_t kLongestHeading = 120;  // a longer line is prose
inline constexpr std::size_t kLongestRoman = 15;     // MMMDCCCLXXXVIII, the longest Roman numeral read

// True when `line` (without its line end) is a chapter heading.
bool is_chapter_heading(std::string_view line);
// True when `line` is a heading of a part of the book ("BOOK", "PART" or
// "VOLUME"), which stands above the "CHAPTER" and "LETTER" headings.
bool is_part_heading(std::string_view line);

// A quick look before the full test: every heading word, and every Roman
// numeral, starts with one of these letters.
bool may_start_heading(char c);

// The value of a line that is a Roman numeral alone ("IV", "IV."), or 0.
int roman_heading_value(std::string_view line);

// True when `line` is a line of one of '=', '-' or '*' (three or more)
// under a title of `title_columns` columns, about as long as it: within a
// quarter of its length, or two columns.
bool underlines(std::string_view line, std::size_t title_columns);

// The columns a line of UTF-8 takes: one a character.
std::size_t utf8_columns(std::string_view line);

// Whether a line after a blank line (`line` from its first non-blank) needs
// the scan's close look: it may be a heading, or a title that `next`
// underlines.
bool needs_look_after_blank(std::string_view line, std::string_view next);

}  // namespace books::textbook
