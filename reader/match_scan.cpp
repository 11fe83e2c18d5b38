#include "reader/match_scan.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "text/candidate_scan.h"

namespace reader {
namespace {

constexpr int kShift = LineWindow::kShift;

// Tries every column of slot DC where the phrase may start; false when the
// reader cancelled at a match.
bool scan_slot(Reader& r) {
  const std::string_view line = r.window.THING[r.window.DC].view();
  for (std::size_t begin = 0; begin < line.size(); begin += 64) {
    for (std::uint64_t starts = text::phrase_starts(line, begin, r.SEARCHSTR.view()); starts != 0; starts &= starts - 1) {
      r.HOLD = static_cast<int>(begin) + std::countr_zero(starts) + 1;
      r.SUBSEARCH();
      if (r.FOUND && !r.show_match()) {
        // The page ends on the match screen's last written row: STOP rows
        // below the match, or the match itself when it is in the last
        // slot (STOP is -1 there, which would land a line above it).
        r.window.DC += std::max(r.STOP, 0);
        r.MENUBAR();
        return false;
      }
    }
  }
  r.HOLD = static_cast<int>(line.size()) + 1;
  return true;
}

// The window base (lines before slot 1) in which the line-by-line scan
// tries chapter line `line`, when every window before it was full: the
// first window until its forward threshold, then each one from its entry
// slot to that threshold.
std::int64_t window_base_for(const LineWindow& w, std::int64_t line) {
  return line <= w.forward_at() ? 0 : kShift * ((line - w.entry_slot()) / kShift);
}

// Loads the full window at `base` as a forward move leaves it (lines base + 1
// .. base + slots() all exist), with DC on the slot that makes the next move.
void load_full_window(Reader& r, std::int64_t base) {
  LineWindow& w = r.window;
  r.INFILE.rewind();
  r.INFILE.skip_lines(static_cast<std::uint64_t>(base));
  for (int s = 1; s <= w.slots(); ++s) r.INFILE.read_line(w.THING[s].storage(), w.THING[s].capacity);
  w.FILECOUNT = base + w.slots();
  w.DC = w.forward_at() + 1;
}

// Whether any of slots from..to may hold the phrase.
bool slots_may_match(const Reader& r, const text::PhraseFilter& filter, int from, int to) {
  for (int s = from; s <= to; ++s) {
    const std::string_view line = r.window.THING[s].view();
    if (filter.first_stop(line.data(), line.data() + line.size()) != line.data() + line.size()) return true;
  }
  return false;
}

// At DC forward_at() + 1 of a full window, before the forward move: moves straight to the
// window in which the line-by-line scan would next meet a line that may hold
// the phrase, or the chapter's last line, with DC on that line. Every line
// in between holds no column that could start a match, so the scan would
// only have passed them. False, with nothing changed, when that window is
// the next one anyway.
bool jump_to_next_candidate(Reader& r, const text::PhraseFilter& filter) {
  LineWindow& w = r.window;
  if (slots_may_match(r, filter, w.DC, w.slots())) return false;
  const text::TextFile::Position resume = r.INFILE.tell();
  const std::uint64_t skipped =
      r.INFILE.skip_lines_before([&filter](const char* begin, const char* end) { return filter.first_stop(begin, end); });
  // At the end the last line is the one to scan; else the line stopped at.
  const std::int64_t next = r.window.FILECOUNT + static_cast<std::int64_t>(skipped) + (r.INFILE.eof() ? 0 : 1);
  const std::int64_t base = window_base_for(w, next);
  if (base <= w.base() + kShift) {
    r.INFILE.seek(resume);
    return false;
  }
  // The window two moves before `base` is full: the chapter reaches `next`,
  // at least entry_slot() lines past `base`. The two moves from it leave the window, and the
  // slots past a LIMIT that the end set, as the line-by-line scan leaves
  // them; the second is not made when the end came in the first.
  load_full_window(r, base - 2 * kShift);
  r.GETMORE();
  if (r.window.MORE) {
    w.DC = w.forward_at() + 1;
    r.GETMORE();
  }
  w.DC = static_cast<int>(next - w.base());
  assert(w.DC >= w.entry_slot() && w.DC <= std::min(w.LIMIT, w.slots()));
  return true;
}

}  // namespace

bool scan_for_matches(Reader& r, ScanMode mode) {
  const bool pass_over = mode == ScanMode::kPassOverBlocks && r.INFILE.plain_bytes() &&
                         text::PhraseFilter::handles(r.SEARCHSTR.view());
  const text::PhraseFilter filter(pass_over ? r.SEARCHSTR.view() : std::string_view());
  r.window.DC = 1;
  while (r.window.DC <= r.window.LIMIT) {
    if (!scan_slot(r)) return false;
    ++r.window.DC;
    if (r.window.DC > r.window.forward_at() && !(pass_over && r.window.MORE && jump_to_next_candidate(r, filter))) r.GETMORE();
  }
  return true;
}

}  // namespace reader
