#pragma once
// The search's scan of the chapter from a slot of the window, trying every
// column where the phrase may start and showing each match. Passing over
// blocks, it skips the lines that cannot hold the phrase by their raw bytes
// and builds the window only where a line may match and at the end, leaving
// the window, the file and every match screen exactly as the line-by-line
// scan does; the line-by-line scan stays for phrases and files a raw scan
// cannot judge, and as the reference the other is tested against.

#include <cstdint>

#include "reader/reader.h"

namespace reader {

// How the phrase is matched.
enum class PhraseRule {
  kWithinLine,      // a book directory's: character for character within one line
  kAcrossLineEnds,  // a book made from a file's: through a paragraph (paragraph_phrase.h)
};

// The part of the chapter a scan covers: from column first_column (1-based)
// of slot first_slot to the chapter's end, or, when end_line is set, up to
// the matches that start before column end_column of chapter line end_line.
struct ScanSpan {
  int first_slot = 1;
  int first_column = 1;
  std::int64_t end_line = 0;  // 0: the chapter's end
  int end_column = 1;
};

// Scans `span` for r.search.SEARCHSTR, passing over blocks wherever the raw
// bytes can judge the lines and line by line elsewhere. True when the scan
// reached the span's end (at the chapter's end DC is past LIMIT), or when a
// key pressed while a book made from a file's scan ran stopped it
// (r.search.stopped, Reader::search_stop_pressed); false when the reader
// cancelled at a match screen, which leaves DC on the page's last row and the
// key hints drawn.
bool scan_for_matches(Reader& r, PhraseRule rule = PhraseRule::kWithinLine, const ScanSpan& span = {});

// False when the raw bytes of the chapter just attached to r.INFILE show
// that no line of it can hold r.search.SEARCHSTR (read by `rule`), so a scan would
// only pass every line; true when a line may, or when the bytes cannot
// tell, or when a key pressed stopped a book made from a file's search.
// Leaves INFILE at the chapter's first line.
bool chapter_may_match(Reader& r, PhraseRule rule);

}  // namespace reader
