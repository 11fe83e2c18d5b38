#pragma once
// Block scans for line ends: the bytes CR (13), LF (10) and Ctrl-Z (26).
// They look at 16 or 64 bytes at a time so that reading and counting lines
// costs little more than moving the bytes; the plain-line pass does the
// same for the opening scan of a text file, which need look closely only
// at the few lines it stops at.

#include <cstddef>
#include <cstdint>
#include <string_view>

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

struct PlainRun {
  const char* at;        // where the pass stopped: a line start
  std::uint64_t lines;   // lines passed
  bool wide;             // one of them is longer than 79 bytes (kWrapColumns), line end left out
  bool after_blank;      // the last line passed is blank (empty, or blanks only)
  bool tab;              // one of them holds a tab
};

// Whether a line after a blank line needs a close look: `line` is its text
// from its first non-blank, `next` the whole line after it when that starts
// like an underline (its first non-blank '=', '-' or '*'), else empty; both
// without line ends. True may be said of more lines than need it, never
// fewer.
using NeedsLook = bool (*)(std::string_view line, std::string_view next);

// Passes, from `begin` (a line start, not the LF of a CR LF, after a line
// that is not blank), the lines a scan for headings, titles and licence
// marks need not look at closely: blank lines (empty, or blanks only), and
// lines of ASCII text whose first non-blank is no '*' (no licence mark)
// and that, after a blank line, are longer than `longest` bytes (line end
// left out: no heading or title is that long) or that `needs_look` does
// not want. A line holding
// a byte of 0x80 or above or a Ctrl-Z is never passed. It looks at 64
// bytes a step (AVX2, SSE2 or portable, as the processor has), at the first
// bytes of the lines that start with a byte no higher than '*', and at the
// lines after blank lines; it stops at the first line it cannot pass, or
// at the start of the line running on when more than 64 bytes are no
// longer left before `end`.
PlainRun pass_plain_lines(const char* begin, const char* end, NeedsLook needs_look, std::size_t longest);

// The same pass by each chunk scan, so that tests can hold every one to
// the same answers: the portable scan always, SSE2 and AVX2 where this
// build has them and the processor runs them (null otherwise).
struct PlainPasses {
  PlainRun (*portable)(const char*, const char*, NeedsLook, std::size_t);
  PlainRun (*sse2)(const char*, const char*, NeedsLook, std::size_t);
  PlainRun (*avx2)(const char*, const char*, NeedsLook, std::size_t);
};
PlainPasses plain_pass_variants();

}  // namespace text
