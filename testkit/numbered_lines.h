#pragma once
// The one maker of test chapters: numbered lines, "line 1", "line 2", ...,
// so that a test can tell from any line which one it is. The prefix, what
// follows the number, a fixed zero-padded width and the line ends (taken in
// turn) can be chosen:
//
//   numbered_lines(100)                                   "line 1\n" ... "line 100\n"
//   numbered_lines({.last = 1000, .suffix = "!", .ends = {"\r", "\n"}})
//   numbered_lines({.first = 0, .last = 1999, .width = 4, .ends = {"\r\n"}})
//   numbered_line({.width = 4}, 1600)                     "line 1600" (no end)
//   numbered_rows({.first = 24, .last = 47})              the 24 page rows, no ends
//
// Given lines can hold other text instead (`replaced`), for a match or a long
// line among the numbered ones.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

struct NumberedLines {
  int first = 1;                         // number of the first line
  int last = 0;                          // number of the last line
  std::string prefix = "line ";          // before the number
  std::string suffix{};                  // after the number
  int width = 0;                         // > 0: the number zero-padded to this many digits
  std::vector<std::string> ends = {"\n"};  // line ends, taken in turn from the first line on
  std::map<int, std::string> replaced{}; // these lines hold this text instead
};

// Line `number` of such a chapter, without its end.
inline std::string numbered_line(const NumberedLines& shape, int number) {
  if (auto it = shape.replaced.find(number); it != shape.replaced.end()) return it->second;
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < shape.width) digits.insert(0, static_cast<std::size_t>(shape.width) - digits.size(), '0');
  return shape.prefix + digits + shape.suffix;
}

inline std::string numbered_lines(const NumberedLines& shape) {
  std::string text;
  for (int i = shape.first; i <= shape.last; ++i) {
    text += numbered_line(shape, i);
    text += shape.ends[static_cast<std::size_t>(i - shape.first) % shape.ends.size()];
  }
  return text;
}

// The lines first..last, each without its end.
inline std::vector<std::string> numbered_rows(const NumberedLines& shape) {
  std::vector<std::string> rows;
  for (int i = shape.first; i <= shape.last; ++i) rows.push_back(numbered_line(shape, i));
  return rows;
}

// "line 1" ... "line n", each ended by `end`.
inline std::string numbered_lines(int n, std::string_view end = "\n") {
  return numbered_lines(NumberedLines{.last = n, .ends = {std::string(end)}});
}

// A text file's book "In Two Books" of two parts, "BOOK 1" and "BOOK 2", of
// three chapters each, "CHAPTER 1" to "CHAPTER 3"; chapter c of book b holds
// `lines` lines "Book b, chapter c, line l.".
inline std::string two_part_book(int lines) {
  std::string text = "Title: In Two Books\n\n";
  for (int book = 1; book <= 2; ++book) {
    text += "BOOK " + std::to_string(book) + "\n\n";
    for (int c = 1; c <= 3; ++c) {
      text += "CHAPTER " + std::to_string(c) + "\n\n";
      for (int l = 1; l <= lines; ++l)
        text += "Book " + std::to_string(book) + ", chapter " + std::to_string(c) + ", line " + std::to_string(l) + ".\n";
      text += "\n";
    }
  }
  return text;
}

}  // namespace testkit
