#pragma once
// Project Gutenberg's marks around a book's own text: its licence header
// ends at a line "*** START OF ..." and its licence footer begins at a line
// "*** END OF ...". Text files cut both as they are scanned; EPUBs made from
// a Gutenberg text (calibre keeps the marks as paragraphs) cut them from
// their laid-out documents.

#include <cstddef>
#include <string_view>
#include <vector>

namespace books {

// What the marks say, after the stars.
inline constexpr std::string_view kGutenbergStart = "START OF";
inline constexpr std::string_view kGutenbergEnd = "END OF";

// True when `line` is the mark `what`: "***", then `what`, blanks around
// either ignored.
bool is_gutenberg_mark(std::string_view line, std::string_view what);

// The part of one piece of a text kept once the marks are cut.
struct KeptRange {
  std::size_t begin;  // first byte kept
  std::size_t end;    // past the last byte kept (begin when nothing is)
};

// Where the marks stand in one piece of a text laid out in pieces
// (LF-ended lines, paragraphs apart by a blank line); npos where there is
// none. A piece's marks are found while its text is at hand, so the cut
// can be decided once the pieces' text has gone elsewhere.
struct GutenbergMarks {
  std::size_t size = 0;                      // the piece's bytes
  std::size_t start = std::string_view::npos;  // the first start mark
  std::size_t past_start = 0;                // past its paragraph and the blank line after it
  std::size_t end = std::string_view::npos;  // the first end mark
  // The first end mark past the start mark's paragraph (`end` without a start mark).
  std::size_t end_past_start = std::string_view::npos;
};
GutenbergMarks find_gutenberg_marks(std::string_view piece);

// Cuts the marks from a text laid out in pieces, in reading order, given
// each piece's marks: everything up to the end of the first start mark's
// paragraph goes, and everything from the first end mark after it (or
// anywhere, without a start mark). Gives each piece's kept range; all of
// every piece when the text has no mark.
std::vector<KeptRange> gutenberg_kept(const std::vector<GutenbergMarks>& pieces);
// The same, finding the marks in the pieces' texts.
std::vector<KeptRange> gutenberg_kept(const std::vector<std::string_view>& pieces);

}  // namespace books
