#pragma once
// The search's scan of the chapter from the window's first slot, trying
// every column where the phrase may start and showing each match. Passing
// over blocks, it skips the lines that cannot hold the phrase by their raw
// bytes and builds the window only where a line may match and at the end,
// leaving the window, the file and every match screen exactly as the
// line-by-line scan does; the line-by-line scan stays for phrases and files
// a raw scan cannot judge, and as the reference the other is tested against.

#include "reader/reader.h"

namespace reader {

enum class ScanMode {
  kLineByLine,       // every line is read into its slot and tried
  kPassOverBlocks,   // lines that cannot match are only counted
};

// Scans from slot 1 for r.SEARCHSTR. True when the scan reached the chapter's
// end (DC past LIMIT); false when the reader cancelled at a match screen,
// which leaves DC on the page's last row and the key hints drawn.
bool scan_for_matches(Reader& r, ScanMode mode);

}  // namespace reader
