#pragma once
// Where a large text file is cut into segments that its opening scan takes
// apart, each on a thread of its own. A cut stands at a line start right
// after an LF, where the scan's state hardly depends on the text before it:
// - after text: the line before ends (before its CR or LF) with a byte
//   that is no blank and no line end, and the line from the cut starts with
//   an ASCII letter or digit. The line before is not blank, so no heading
//   waits for a blank line after it and the line at the cut is no heading;
//   and that line underlines no title and is no licence mark.
// - after an empty line: the line before holds nothing but its line end.
//   A heading before it has been decided there, and no title waits for an
//   underline.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace books::textbook {

enum class CutKind {
  kNone,        // no cut may stand here
  kAfterText,   // the line before is text, the line after starts with a letter or digit
  kAfterEmpty,  // the line before is empty
};

struct Cut {
  std::uint64_t at = 0;  // the first byte after the cut
  CutKind kind = CutKind::kNone;
};

// True when a line that starts with `first` may follow a cut after text.
bool may_open_segment(char first);

// Whether `text` may be cut before its byte `at`, and how: read from the up
// to three bytes before `at` and the byte at it (kNone when `text` does not
// hold them).
CutKind cut_at(std::string_view text, std::size_t at);

// The first place at or after `from` where `text` may be cut (`at` npos
// when there is none).
Cut first_cut(std::string_view text, std::size_t from);

// Reads up to `n` bytes of the file at `at` (fewer at its end, none when
// the read fails).
using ReadAt = std::function<std::string(std::uint64_t at, std::size_t n)>;

// The cuts of a file of `size` bytes into at most `segments` segments: for
// each i from 1 to segments - 1, the first place at or after
// size * i / segments (and past the cut before) where the file may be cut,
// looked for over `search_bytes` at most; a cut not found there is left
// out. Ascending, each inside (0, size).
std::vector<Cut> find_cuts(const ReadAt& read, std::uint64_t size, unsigned segments, std::uint64_t search_bytes);

}  // namespace books::textbook
