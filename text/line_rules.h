#pragma once
// How the bytes of a file become the lines a reader is given: which bytes
// count as the file (one range, and further ranges joined after it), whether
// long lines are wrapped, and how bytes above ASCII are read. The default
// reads the whole file, line for line, as UTF-8 where a line is valid UTF-8
// and as PC (code page 437) bytes otherwise.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "charset/screen_columns.h"

namespace text {

// The code point each byte of a single-byte encoding stands for.
using ByteCodeTable = std::array<char32_t, 256>;

inline constexpr std::size_t kWrapColumns = charset::kLongestLine;
inline constexpr std::size_t kTabStop = 8;

// Bytes [begin, end) of a file.
struct ByteSpan {
  std::uint64_t begin = 0;  // the first byte
  std::uint64_t end = 0;    // past the last byte
};

struct LineRules {
  std::uint64_t begin = 0;  // first byte of the file that is read
  std::uint64_t end = std::numeric_limits<std::uint64_t>::max();  // past the last byte read
  // Further spans of the file read after [begin, end), in turn, each after
  // a line end of its own: a text laid out in parts with bytes it does not
  // read between them (an EPUB chapter around a document left out of the
  // reading order). Null for none; shared, as the rules are copied.
  std::shared_ptr<const std::vector<ByteSpan>> joined;
  bool wrap = false;        // lines over 79 columns wrap at blanks, tabs expand to 8-column stops
  bool pc_bytes = false;    // every byte is a PC character as it stands: no UTF-8 decoding
  std::shared_ptr<const ByteCodeTable> code;  // set: a single-byte encoding, read through the table

  // True when lines are rebuilt (wrapped or converted) rather than read as the file has them.
  bool transforms() const { return wrap || code != nullptr; }
};

}  // namespace text
