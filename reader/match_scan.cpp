#include "reader/match_scan.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "text/candidate_scan.h"

namespace reader {
namespace {

constexpr int kSlots = Reader::kSlots;
constexpr int kShift = Reader::kShift;
constexpr int kForwardAt = Reader::kForwardAt;
// The slot DC stands on right after a forward move.
constexpr int kEntrySlot = kForwardAt + 1 - kShift;

// Tries every column of slot DC where the phrase may start; false when the
// reader cancelled at a match.
bool scan_slot(Reader& r) {
  const std::string_view line = r.THING[r.DC].view();
  for (std::size_t begin = 0; begin < line.size(); begin += 64) {
    for (std::uint64_t starts = text::phrase_starts(line, begin, r.SEARCHSTR.view()); starts != 0; starts &= starts - 1) {
      r.HOLD = static_cast<int>(begin) + std::countr_zero(starts) + 1;
      r.CAPITALELEMENT = static_cast<std::uint8_t>(r.SEARCHSTR[0]);
      r.SUBSEARCH();
      if (r.FOUND && !r.show_match()) {
        // The page ends on the match screen's last written row: STOP rows
        // below the match, or the match itself when it is in the last
        // slot (STOP is -1 there, which would land a line above it).
        r.DC += std::max(r.STOP, 0);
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
// first window until slot 375, then each one from its slot 76 to 375.
std::int64_t window_base_for(std::int64_t line) {
  return line <= kForwardAt ? 0 : kShift * ((line - kEntrySlot) / kShift);
}

// Loads the full window at `base` as a forward move leaves it (lines base + 1
// .. base + 400 all exist), with DC on the slot that makes the next move.
void load_full_window(Reader& r, std::int64_t base) {
  r.INFILE.rewind();
  r.INFILE.skip_lines(static_cast<std::uint64_t>(base));
  for (int s = 1; s <= kSlots; ++s) r.INFILE.read_line(r.THING[s].storage(), r.THING[s].capacity);
  r.FILECOUNT = base + kSlots;
  r.DC = kForwardAt + 1;
}

// Whether any of slots from..to may hold the phrase.
bool slots_may_match(const Reader& r, const text::PhraseFilter& filter, int from, int to) {
  for (int s = from; s <= to; ++s) {
    const std::string_view line = r.THING[s].view();
    if (filter.first_stop(line.data(), line.data() + line.size()) != line.data() + line.size()) return true;
  }
  return false;
}

// At DC 376 of a full window, before the forward move: moves straight to the
// window in which the line-by-line scan would next meet a line that may hold
// the phrase, or the chapter's last line, with DC on that line. Every line
// in between holds no column that could start a match, so the scan would
// only have passed them. False, with nothing changed, when that window is
// the next one anyway.
bool jump_to_next_candidate(Reader& r, const text::PhraseFilter& filter) {
  if (slots_may_match(r, filter, r.DC, kSlots)) return false;
  const text::TextFile::Position resume = r.INFILE.tell();
  const std::uint64_t skipped =
      r.INFILE.skip_lines_before([&filter](const char* begin, const char* end) { return filter.first_stop(begin, end); });
  // At the end the last line is the one to scan; else the line stopped at.
  const std::int64_t next = r.FILECOUNT + static_cast<std::int64_t>(skipped) + (r.INFILE.eof() ? 0 : 1);
  const std::int64_t base = window_base_for(next);
  if (base <= r.FILECOUNT - kSlots + kShift) {
    r.INFILE.seek(resume);
    return false;
  }
  // The window two moves before `base` is full: the chapter reaches `next`,
  // 76 lines past `base`. The two moves from it leave the window, and the
  // slots past a LIMIT that the end set, as the line-by-line scan leaves
  // them; the second is not made when the end came in the first.
  load_full_window(r, base - 2 * kShift);
  r.GETMORE();
  if (r.MORE) {
    r.DC = kForwardAt + 1;
    r.GETMORE();
  }
  r.DC = static_cast<int>(next - (r.FILECOUNT - kSlots));
  assert(r.DC > kEntrySlot - 1 && r.DC <= std::min(r.LIMIT, kSlots));
  return true;
}

}  // namespace

bool scan_for_matches(Reader& r, ScanMode mode) {
  const bool pass_over = mode == ScanMode::kPassOverBlocks && r.INFILE.plain_bytes() &&
                         text::PhraseFilter::handles(r.SEARCHSTR.view());
  const text::PhraseFilter filter(pass_over ? r.SEARCHSTR.view() : std::string_view());
  r.DC = 1;
  while (r.DC <= r.LIMIT) {
    if (!scan_slot(r)) return false;
    ++r.DC;
    if (r.DC > kForwardAt && !(pass_over && r.MORE && jump_to_next_candidate(r, filter))) r.GETMORE();
  }
  return true;
}

}  // namespace reader
