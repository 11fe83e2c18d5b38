#pragma once
// The text-file book's fast pass through the lines its opening scan need not
// look at closely. Past the Gutenberg header and the opening lines, most of a
// text file is prose: lines that are no heading (too long for one, or not
// after a blank line), no title over an underline and no licence mark. The
// pass goes over them 64 bytes a step, from masks of line ends, blanks and
// '*', and stops at the few lines the scan must read itself.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace books::textbook {

struct PlainRun {
  const char* at;        // where the pass stopped: a line start
  std::uint64_t lines;   // lines passed
  bool wide;             // one of them is longer than 79 bytes (text::kWrapColumns), line end left out
  bool after_blank;      // the last line passed is blank (empty, or blanks only)
  bool tab;              // one of them holds a tab
};

// Whether a line after a blank line needs a close look: `line` is its text
// from its first non-blank, `next` the whole line after it when that starts
// like an underline (its first non-blank '=', '-' or '*'), else empty; both
// without line ends. True may be said of more lines than need it, never
// fewer.
using NeedsLook = bool (*)(std::string_view line, std::string_view next);

// Lines alone between empty lines (from their start, line end left out),
// in file order.
using AloneLines = std::vector<std::string_view>;

// Passes, from `begin` (a line start, not the LF of a CR LF, after a blank
// line when `after_blank`, else after one that is not blank), the lines a
// scan for headings, titles and licence marks need not look at closely:
// blank lines (empty, or blanks only), and
// lines of ASCII text whose first non-blank is no '*' (no licence mark)
// and that, after a blank line, are longer than `longest` bytes (line end
// left out: no heading or title is that long) or that `needs_look` does
// not want. A line holding a byte of 0x80 or above or a Ctrl-Z is never
// passed. It looks at 64 bytes a step (AVX2, SSE2 or portable, as the
// processor has), at the first bytes of the lines that start with a byte no
// higher than '*' (but for an empty line before a line end: a run of empty
// lines goes by from masks alone), and at the lines after blank lines that
// are not blank themselves; it stops at the
// first line it cannot pass, or at the start of the line running on when
// more than 64 bytes are no longer left before `end`.
// With `alone`, a line after a blank line that ends in an LF, with an
// empty line's LF right after it, is passed without `needs_look`: it is
// added to `alone`, for the caller to judge (as a heading, when
// it is one) as it takes the run. Only the lines passed are added.
PlainRun pass_plain_lines(const char* begin, const char* end, bool after_blank, NeedsLook needs_look,
                          std::size_t longest, AloneLines* alone = nullptr);

// The same pass by each chunk scan, so that tests can hold every one to
// the same answers: the portable scan always, SSE2 and AVX2 where this
// build has them and the processor runs them (null otherwise).
struct PlainPasses {
  PlainRun (*portable)(const char*, const char*, bool, NeedsLook, std::size_t, AloneLines*);
  PlainRun (*sse2)(const char*, const char*, bool, NeedsLook, std::size_t, AloneLines*);
  PlainRun (*avx2)(const char*, const char*, bool, NeedsLook, std::size_t, AloneLines*);
};
PlainPasses plain_pass_variants();

}  // namespace books::textbook
