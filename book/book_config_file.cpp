#include "book/book_config_file.h"

#include <algorithm>
#include <cassert>

#include "book/book_files.h"

namespace books {
namespace {

bool has_high_byte(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Reads the next line both ways. A line with bytes above ASCII is read a
// second time, decoded: whether it is UTF-8 is the whole line's question,
// so the first kLineKept bytes alone cannot answer it for a longer line.
ConfigLine next_line(text::TextFile& file, int number) {
  ConfigLine line;
  line.number = number;
  const text::TextFile::Position start = file.tell();
  file.read_raw_line(line.bytes, kLineKept);
  if (has_high_byte(line.bytes) && file.read_error() == 0) {
    file.seek(start);
    file.read_line(line.shown, kLineKept);
  } else {
    line.shown = line.bytes;
  }
  return line;
}

}  // namespace

std::string_view ConfigLine::name() const { return std::string_view(bytes).substr(0, kNameKept); }

std::string_view ConfigLine::dos_name() const { return name().substr(0, kDosNameLength); }

ConfigLine BookConfig::line(int n) const {
  if (n >= 1 && n <= static_cast<int>(lines.size())) return lines[static_cast<std::size_t>(n - 1)];
  ConfigLine empty;
  empty.number = n;
  return empty;
}

BookConfig read_book_config(text::TextFile& file, int lines_after) {
  BookConfig config;
  const auto read = [&] { return config.lines.emplace_back(next_line(file, static_cast<int>(config.lines.size()) + 1)); };
  for (ConfigLine& line : config.title_box) line = read();
  config.sound = read().shown != config::kNoSound;
  config.centre = read().shown == config::kCenter;
  for (int n = config::kFirstTitleLine; n <= config::kLastTitleLine; ++n) {
    const ConfigLine& title = read();
    if (!title.shown.empty()) config.chapters.push_back({title, {}});
  }
  // The names follow in the titles' order, one line each, with no gaps:
  // the k-th chapter's name is line kFirstNameLine + k.
  assert(static_cast<int>(config.lines.size()) + 1 == config::kFirstNameLine);
  for (ConfigChapter& chapter : config.chapters) chapter.name = read();
  for (int i = 0; i < lines_after; ++i) read();
  config.read_error = file.read_error();
  return config;
}

}  // namespace books
