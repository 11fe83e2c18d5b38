#pragma once
// Lines rebuilt as they are read: a line longer than 79 columns wraps at
// its last blank before the limit (a word longer than a line is cut), tabs
// expand to 8-column stops, and the bytes are read as the rules say (UTF-8,
// a single-byte encoding's table, or PC bytes). Only the bytes of the line
// being built are looked at, so a line of any length is read in constant
// memory, and a wrapped piece starts at a known byte offset: reading from
// there again gives the same pieces.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/line_rules.h"

namespace text {

// The bytes a wrapped line is read from.
class ByteCursor {
 public:
  virtual int peek() = 0;  // the next byte (0-255), or -1 at the end of the file
  virtual void next() = 0;  // steps past the byte peek() gave
  virtual std::uint64_t offset() const = 0;
  virtual void go_to(std::uint64_t offset) = 0;  // back to an offset read before
  // The unread bytes at hand, from the next one on (maybe none): read
  // straight from them where that is quicker than byte by byte.
  virtual std::string_view ahead() = 0;
  virtual void skip(std::size_t n) = 0;  // steps past n bytes of ahead()

 protected:
  ~ByteCursor() = default;
};

enum class PieceEnd {
  kLineStop,  // the cursor is at the CR, LF or Ctrl-Z that ends the line, or at the end
  kWrapped,   // the line goes on: the cursor is where its next piece starts
};

// Reads the next piece of the current line into `out` as PC text, keeping
// its first `capacity` bytes. A byte that starts no valid UTF-8 sequence
// reads as a PC byte; the caller, which sees the whole line, gives rules
// with pc_bytes set for a line it reads as PC bytes throughout.
PieceEnd read_wrapped_line(ByteCursor& in, const LineRules& rules, std::string& out, std::size_t capacity);

}  // namespace text
