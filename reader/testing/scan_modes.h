#pragma once
// The search's two ways through a chapter, for the tests that hold the scan
// that passes over blocks to the line-by-line scan: the program passes over
// blocks wherever the raw bytes can judge the lines and reads every line
// elsewhere; here a test picks either for the same chapter and phrase.

#include "reader/match_scan.h"
#include "reader/reader.h"

namespace reader {

// The line-by-line scan alone: every line of `span` is read into its slot and
// tried, with the same match screens and the same answer as
// scan_for_matches. Defined beside it in match_scan.cpp.
bool scan_every_line(Reader& r, PhraseRule rule, const ScanSpan& span = {});

enum class ScanMode {
  kLineByLine,      // every line is read into its slot and tried
  kPassOverBlocks,  // lines that cannot match are only counted: scan_for_matches
};

// Scans `span` for r.search.SEARCHSTR in the way `mode` names.
inline bool scan_for_matches(Reader& r, ScanMode mode, PhraseRule rule = PhraseRule::kWithinLine,
                             const ScanSpan& span = {}) {
  return mode == ScanMode::kLineByLine ? scan_every_line(r, rule, span) : scan_for_matches(r, rule, span);
}

}  // namespace reader
