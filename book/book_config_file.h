#pragma once
// book.cfg read the one way every part of the program reads it: by line
// number, as book_config.h lays it out. It gives the title box, the two
// options and the chapters, the k-th non-empty title line of 8-27 paired
// with name line 28 + k - 1 whatever empty lines stand between the titles,
// and keeps every line with its number so that a message can say where a
// title or a name came from. Lines past the file's end, or after a failed
// read, are empty; the read error is kept for the caller to act on.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_config.h"
#include "text/text_file.h"

namespace books {

// Of every line, this many bytes are kept: more than a title or a name can
// use, and one past kLineMeasured, so that a longer line is known to be
// longer than measured.
inline constexpr std::size_t kLineMeasured = 1 << 16;
inline constexpr std::size_t kLineKept = kLineMeasured + 1;

// A file-name line keeps its first 255 bytes as the name it opens by; its
// first kDosNameLength (book_files.h) are the DOS name.
inline constexpr std::size_t kNameKept = 255;

// One line of book.cfg.
struct ConfigLine {
  int number = 0;     // 1 for the file's first line
  std::string bytes;  // as the file has them, the first kLineKept (no line end)
  // As the screen shows it: the PC characters of the whole line when it is
  // UTF-8, else its bytes; the first kLineKept.
  std::string shown;

  bool empty() const { return bytes.empty(); }
  // The line as a file name: its first kNameKept bytes, undecoded, as the
  // file system knows the name.
  std::string_view name() const;
  // The DOS name: the name's first kDosNameLength bytes.
  std::string_view dos_name() const;
};

// A chapter: a non-empty title line and the file-name line of its turn.
struct ConfigChapter {
  ConfigLine title;  // one of lines 8-27, not empty
  ConfigLine name;   // line 28 for the first chapter, 29 for the second, ...
};

struct BookConfig {
  std::array<ConfigLine, config::kTitleLines> title_box;  // lines 1-5
  bool sound = true;    // line 6 is not exactly "no sound"
  bool centre = false;  // line 7 is exactly "center"
  std::vector<ConfigChapter> chapters;  // in the menu's order, at most kChapters
  std::vector<ConfigLine> lines;        // every line read: lines[n - 1] is line n
  int read_error = 0;   // errno of a read that failed, or 0

  // Line `n` as read; an empty line of that number past the lines read.
  ConfigLine line(int n) const;
};

// Reads book.cfg from `file`, attached at its start: lines 1-27, one
// file-name line per chapter title, and then `lines_after` more lines,
// which only `lines` holds (the check looks there for names given on the
// wrong lines). Reads no further, so a fault later in the file is not met.
BookConfig read_book_config(text::TextFile& file, int lines_after = 0);

}  // namespace books
