#include "textbook/heading_rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "text/blanks.h"

namespace books::textbook {
namespace {

using text::is_blank;
using text::trim_blanks;

// The value of an upper-case Roman numeral written the usual way (I to
// MMMCMXCIX), or 0 when `token` is not one.
int roman_value(std::string_view token) {
  static constexpr std::array<std::pair<std::string_view, int>, 13> kSteps = {{
      {"M", 1000}, {"CM", 900}, {"D", 500}, {"CD", 400}, {"C", 100}, {"XC", 90}, {"L", 50},
      {"XL", 40}, {"X", 10}, {"IX", 9}, {"V", 5}, {"IV", 4}, {"I", 1}}};
  if (token.empty() || token.size() > kLongestRoman) return 0;
  int value = 0;
  std::string_view rest = token;
  for (const auto& [digits, worth] : kSteps) {
    // M may come three times, the others at most three (I, X, C) or once.
    for (int n = 0; n < 3 && rest.starts_with(digits); ++n) {
      value += worth;
      rest.remove_prefix(digits.size());
      if (digits.size() == 2 || digits == "V" || digits == "L" || digits == "D") break;
    }
  }
  return rest.empty() ? value : 0;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lower(x) == lower(y);
         });
}

// "CHAPTER" or "Chapter", and the other heading words, in either form.
bool is_heading_word(std::string_view word) {
  static constexpr std::array<std::string_view, 10> kWords = {
      "CHAPTER", "Chapter", "BOOK", "Book", "PART", "Part", "VOLUME", "Volume", "LETTER", "Letter"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

bool is_roman(std::string_view token) {
  if (token.empty() || token.size() > 10) return false;
  const bool upper = std::string_view("IVXLCDM").find(token[0]) != std::string_view::npos;
  const std::string_view digits = upper ? "IVXLCDM" : "ivxlcdm";
  return token.find_first_not_of(digits) == std::string_view::npos;
}

bool is_number_word(std::string_view token) {
  static constexpr std::array<std::string_view, 42> kNumbers = {
      "one",     "two",      "three",    "four",    "five",     "six",     "seven",   "eight",   "nine",
      "ten",     "eleven",   "twelve",   "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
      "eighteen", "nineteen", "twenty",  "thirty",  "forty",    "fifty",   "sixty",   "seventy", "eighty",
      "ninety",  "hundred",  "first",    "second",  "third",    "fourth",  "fifth",   "sixth",   "seventh",
      "eighth",  "ninth",    "tenth",    "eleventh", "twelfth", "last",    "final"};
  // "Twenty-One" is two number words.
  while (!token.empty()) {
    const std::size_t dash = token.find('-');
    const std::string_view part = token.substr(0, dash);
    if (std::none_of(kNumbers.begin(), kNumbers.end(), [&](std::string_view n) { return equal_ignoring_case(n, part); }))
      return false;
    if (dash == std::string_view::npos) break;
    token.remove_prefix(dash + 1);
  }
  return true;
}

bool is_chapter_number(std::string_view token) {
  if (token.empty()) return false;
  if (token.find_first_not_of("0123456789") == std::string_view::npos) return token.size() <= 6;
  return is_roman(token) || is_number_word(token);
}

}  // namespace

bool may_start_heading(char c) {
  return c == 'C' || c == 'B' || c == 'P' || c == 'V' || c == 'L' || c == 'I' || c == 'X' || c == 'D' || c == 'M';
}

int roman_heading_value(std::string_view line) {
  line = trim_blanks(line);
  if (line.ends_with('.')) line.remove_suffix(1);
  return roman_value(line);
}

bool underlines(std::string_view line, std::size_t title_columns) {
  line = trim_blanks(line);
  if (line.size() < 3 || (line[0] != '=' && line[0] != '-' && line[0] != '*')) return false;
  if (line.find_first_not_of(line[0]) != std::string_view::npos) return false;
  const std::size_t slack = std::max<std::size_t>(2, title_columns / 4);
  return line.size() + slack >= title_columns && line.size() <= title_columns + slack;
}

std::size_t utf8_columns(std::string_view line) {
  return static_cast<std::size_t>(
      std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<std::uint8_t>(c) & 0xC0) != 0x80; }));
}

bool needs_look_after_blank(std::string_view line, std::string_view next) {
  // A Roman numeral alone is short: the longest one and a dot.
  if (may_start_heading(line[0]) && (is_chapter_heading(line) || (trim_blanks(line).size() <= kLongestRoman + 1 &&
                                                                   roman_heading_value(line) != 0)))
    return true;
  return !next.empty() && underlines(next, utf8_columns(trim_blanks(line)));
}

bool is_chapter_heading(std::string_view line) {
  line = trim_blanks(line);
  const std::size_t space = line.find_first_of(" \t");
  if (space == std::string_view::npos || !is_heading_word(line.substr(0, space))) return false;
  std::string_view rest = trim_blanks(line.substr(space));
  const std::size_t token_end = rest.find_first_of(" \t.:,;");
  if (!is_chapter_number(rest.substr(0, token_end))) return false;
  // A title may follow the number, after a stop or as words of its own;
  // a sentence going on in small letters ("Part one of the story.") is prose.
  if (token_end == std::string_view::npos || !is_blank(rest[token_end])) return true;
  const std::string_view after = trim_blanks(rest.substr(token_end));
  return after.empty() || !(after[0] >= 'a' && after[0] <= 'z');
}

bool is_part_heading(std::string_view line) {
  // The word first: most headings of a long book are chapters, told apart
  // by it alone.
  static constexpr std::array<std::string_view, 6> kPartWords = {"BOOK", "Book", "PART", "Part", "VOLUME", "Volume"};
  const std::string_view trimmed = trim_blanks(line);
  const std::string_view word = trimmed.substr(0, trimmed.find_first_of(" \t"));
  return std::find(kPartWords.begin(), kPartWords.end(), word) != kPartWords.end() && is_chapter_heading(trimmed);
}

}  // namespace books::textbook
