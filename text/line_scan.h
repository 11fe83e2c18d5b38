#pragma once
// Block scans for line ends: the bytes CR (13), LF (10) and Ctrl-Z (26).
// They look at 16 or 64 bytes at a time so that reading and counting lines
// costs little more than moving the bytes. Their 64-byte masks are built
// with the helpers of text/byte_masks.h.

#include <cstddef>
#include <cstdint>

namespace text {

inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;
inline constexpr char kEndOfFile = 26;  // Ctrl-Z

struct LineStop {
  const char* at;  // the first CR, LF or Ctrl-Z, or end if there is none
  bool high;       // a byte of 0x80 or above lies before `at`
};

// Finds where the line running from `begin` stops within [begin, end).
LineStop find_line_stop(const char* begin, const char* end);

// Finds the stops of one line after another before `end`, as
// find_line_stop would, but keeps what it learnt of 64 bytes for the lines
// that follow within them: short lines then cost a few instructions each,
// not a scan of their own.
class LineStopScanner {
 public:
  explicit LineStopScanner(const char* end) : end_(end) {}
  // The stop of the line running from `p`; each `p` lies at or after the
  // one before.
  LineStop next(const char* p);

 private:
  void load(const char* at);

  const char* end_;          // the end of the stretch
  const char* block_ = nullptr;  // the 64 bytes the masks describe start here, if any
  std::uint64_t stops_ = 0;  // bit i: block_[i] is a CR, an LF or a Ctrl-Z
  std::uint64_t highs_ = 0;  // bit i: block_[i] is 0x80 or above
};

struct BulkCount {
  const char* at;       // where counting stopped; before end if it moved
  std::uint64_t lines;  // line ends passed
  bool after_cr;        // the byte before `at` is a CR that ended a line
};

// Counts line ends (CR, LF, CR LF as one) over whole 64-byte chunks from
// `begin`, which must be a line start or lie inside a line (never between
// the CR and LF of one line end). Stops right after the line end that brings
// the count to `limit` (`after_cr` then says whether an LF after it still
// belongs to it), before a chunk that holds a Ctrl-Z, and while more than 64
// bytes are left, so that the byte at `at` can always be looked at.
BulkCount count_line_ends(const char* begin, const char* end, std::uint64_t limit);

}  // namespace text
