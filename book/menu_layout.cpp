#include "book/menu_layout.h"

#include "charset/columns.h"
#include "text/blanks.h"

namespace books {
namespace {

using text::trim_padding;

// The text as one line: line ends and other control codes become blanks.
std::string one_line(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return line;
}

// The longest start of `text` of at most `columns` that ends at a word
// boundary; a first word too long for a line is cut.
std::string_view line_at_word(std::string_view text, std::size_t columns) {
  const std::string_view fits = charset::cut_to_columns(text, columns);
  if (fits.size() == text.size() || text[fits.size()] == ' ') return text.substr(0, fits.size());
  const std::size_t blank = fits.rfind(' ');
  return text.substr(0, blank == std::string::npos ? fits.size() : blank);
}

// A chapter title as an entry: one line, cut to the entry width.
std::string entry_title(std::string_view title, std::size_t columns) {
  return std::string(trim_padding(charset::cut_to_columns(trim_padding(one_line(title)), columns)));
}

}  // namespace

std::vector<std::string> title_lines(std::string_view text, std::size_t most) {
  std::vector<std::string> lines;
  const std::string whole = one_line(text);
  std::string_view rest = trim_padding(whole);
  while (!rest.empty() && lines.size() < most) {
    const std::string_view line = line_at_word(rest, kTitleBoxColumns);
    lines.emplace_back(trim_padding(line));
    rest = trim_padding(rest.substr(line.size()));
  }
  return lines;
}

std::array<std::string, kTitleBoxLines> centred_title_box(const std::vector<std::string>& lines) {
  // The block sits in the middle of the five lines.
  std::array<std::string, kTitleBoxLines> box;
  const std::size_t top = (kTitleBoxLines - std::min(lines.size(), kTitleBoxLines)) / 2;
  for (std::size_t i = 0; i < lines.size() && top + i < kTitleBoxLines; ++i) box[top + i] = lines[i];
  return box;
}

std::array<std::string, kTitleBoxLines> title_box(std::string_view title, std::string_view author) {
  std::vector<std::string> lines = title_lines(title, 3);
  const std::string by_line = "by " + std::string(trim_padding(one_line(author)));
  if (by_line.size() > 3) {
    if (!lines.empty()) lines.emplace_back();
    lines.push_back(std::string(charset::cut_to_columns(by_line, kTitleBoxColumns)));
  }
  return centred_title_box(lines);
}

std::string menu_title(std::string_view title) { return entry_title(title, kEntryColumns); }

std::string group_title(std::string_view first, std::string_view last) {
  // Both ends stay readable: each gets its share of the width.
  constexpr std::size_t kJoin = 3;  // " - "
  std::string joined = menu_title(first) + " - " + menu_title(last);
  if (charset::pc_columns(joined) > kEntryColumns) {
    const std::size_t half = (kEntryColumns - kJoin) / 2;
    joined = entry_title(first, half) + " - " + entry_title(last, half);
  }
  return joined;
}

}  // namespace books
