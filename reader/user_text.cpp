#include "reader/user_text.h"

#include <stdexcept>

#include "reader/user_text_source.h"

namespace reader {
namespace {

std::string_view trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::vector<UserTextLine> parse_user_text(std::string_view text) {
  std::vector<UserTextLine> lines;
  std::string section;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const std::size_t bar = line.find(" | ");
    if (bar == std::string_view::npos || section.empty())
      throw std::invalid_argument("not a \"WORDS | MEANING\" line under a [section]: " + std::string(line));
    lines.push_back({section, std::string(trim(line.substr(0, bar))), std::string(trim(line.substr(bar + 3)))});
  }
  return lines;
}

const std::vector<UserTextLine>& built_in_user_text() {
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
