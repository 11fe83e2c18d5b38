// The options and keys as written once, read for --help (user_text.h).

#include "reader/user_text.h"

#include <stdexcept>

#include "reader/user_text_source.h"
#include "text/blanks.h"

namespace reader {

using text::trim_blanks;

std::vector<UserTextLine> parse_user_text(std::string_view text) {
  std::vector<UserTextLine> lines;
  std::string section;
  while (!text.empty()) {
    // The last line needs no newline: `end` is then npos, so substr takes the whole rest and
    // `text` becomes empty, which ends the loop.
    const std::size_t end = text.find('\n');
    const std::string_view line = trim_blanks(text::without_carriage_return(text.substr(0, end)));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    // Only the first bar splits, so "D | x | y" gives the words "D" and the meaning "x | y". An
    // empty heading "[]" counts as no section, so an entry under it throws.
    const std::size_t bar = line.find(" | ");
    if (bar == std::string_view::npos || section.empty())
      throw std::invalid_argument("not a \"WORDS | MEANING\" line under a [section]: " + std::string(line));
    lines.push_back({section, std::string(trim_blanks(line.substr(0, bar))), std::string(trim_blanks(line.substr(bar + 3)))});
  }
  return lines;
}

const std::vector<UserTextLine>& built_in_user_text() {
  // Parsed once, on the first call; later calls return the same vector, so the reference stays
  // valid between them.
  static const std::vector<UserTextLine> lines = parse_user_text(kUserTextSource);
  return lines;
}

std::vector<UserTextLine> user_text_section(const std::vector<UserTextLine>& lines, std::string_view section) {
  std::vector<UserTextLine> found;
  for (const UserTextLine& line : lines)
    if (line.section == section) found.push_back(line);
  return found;
}

}  // namespace reader
