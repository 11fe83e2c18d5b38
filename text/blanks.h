#pragma once
// What counts as a blank in the plain text this program reads, written once
// for every module: the blanks of a text line (space and tab), the spaces
// that pad a fixed-width field, and the carriage return a CRLF file leaves at
// a line's end. The white space of XML and HTML is the EPUB code's own.

#include <string_view>

namespace text {

// Space or tab: the blanks a text line holds between and around its words.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// `s` without the blanks (spaces and tabs) at either end.
constexpr std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// `s` without the spaces that pad it at either end: a menu entry, a book.cfg
// value or a title, where a tab is not padding but a character of its own.
constexpr std::string_view trim_padding(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// `line` without the carriage return a CRLF line end leaves before the
// line feed it was cut at.
constexpr std::string_view without_carriage_return(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace text
