#pragma once
// The line window over a chapter: a run of consecutive chapter lines held in
// slots 1..slots(), the current slot DC, where the chapter's end lies in it
// (LIMIT) and where the window stands in the chapter (FILECOUNT, MORE, LESS).
// The viewer's page is a run of page() slots ending at DC; the window moves
// forward or back by kShift lines when DC passes the move thresholds, so any
// chapter reads in the memory of the slots alone.
//
// Its sizes follow from the page height: the window keeps kShift lines plus
// an overlap of at least 2 * page() + 2, so that after a move of kShift lines
// either way DC still lies between the two thresholds. For the page of the
// 80 x 25 screen this gives kSlots, kBackAt and kForwardAt.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/bounded_string.h"
#include "text/line_index.h"

namespace reader {

class LineWindow {
 public:
  // A move forward drops the first kShift slots and reads kShift new lines;
  // a move back goes back by up to kShift. The line index remembers where
  // lines begin at the same stride, so a backward move's skip from the
  // chapter's start lands on a remembered line.
  static constexpr int kShift = static_cast<int>(text::LineIndex::kFirstStride);
  // The page of an 80 x 25 screen: the rows of chapter text above the status line.
  static constexpr int kPage = 24;
  // PgDn and PgUp move one line less than a page: the bottom line becomes the top.
  static constexpr int kPageStep = kPage - 1;
  // The overlap the window keeps beyond kShift for a page of kPage rows, and
  // for any page low enough that 2 * rows + 2 does not exceed it.
  static constexpr int kClassicOverlap = 100;
  static constexpr int kSlots = kShift + kClassicOverlap;  // slots for a page of kPage rows
  // The key loop moves the window back while DC is below kBackAt (the page's
  // top is slot 1) and forward once DC passes kForwardAt.
  static constexpr int kBackAt = kPage + 1;
  static constexpr int kForwardAt = kSlots - kBackAt;
  // LIMIT while lines after the window remain unread: larger than any slot.
  static constexpr int kEndNotSeen = 30000;
  // Characters a slot keeps of a chapter line (a row of the text column).
  static constexpr std::size_t kLineColumns = 80;

  using Line = console::BoundedString<kLineColumns>;

  explicit LineWindow(int page_rows = kPage) { set_page(page_rows); }

  // Sets the page height and sizes the slots for it; the slots' contents and
  // the counters are then the caller's to reload.
  void set_page(int page_rows) {
    page_ = page_rows;
    slots_ = kShift + std::max(kClassicOverlap, 2 * page_rows + 2);
    THING.resize(static_cast<std::size_t>(slots_) + 1);
  }

  int page() const { return page_; }            // rows of text on the page
  int page_step() const { return page_ - 1; }   // lines PgDn and PgUp move
  int slots() const { return slots_; }          // lines the window holds
  int back_at() const { return page_ + 1; }     // DC below this: move back
  int forward_at() const { return slots_ - back_at(); }  // DC past this: move forward
  // The slot DC stands on right after a forward move made at forward_at() + 1.
  int entry_slot() const { return forward_at() + 1 - kShift; }
  // The last slot holding a line: LIMIT, or the last slot while the end is unseen.
  int last_slot() const { return LIMIT == kEndNotSeen ? slots_ : LIMIT; }

  // Chapter lines before slot 1 (the window's base), once the window is full.
  std::int64_t base() const { return FILECOUNT - slots_; }
  // The chapter line (1-based) slot s holds, for a window whose base is set.
  std::int64_t line_of(int slot) const { return base() + slot; }
  // The chapter line (1-based) on the page's top row, and on its bottom row.
  // A first load that met the end counts its lines in FILECOUNT: its base is 0.
  std::int64_t top_line() const { return std::max<std::int64_t>(0, base()) + std::max(1, DC - page_ + 1); }
  std::int64_t bottom_line() const { return std::max<std::int64_t>(0, base()) + std::min(DC, LIMIT); }

  // The bounds that hold whenever the program waits for a key: DC within the
  // window, LIMIT either kEndNotSeen or a slot, and the base on a multiple
  // of kShift. Empty when they hold, else what is wrong.
  std::string problem() const {
    if (DC < 0 || DC > slots_) return "DC " + std::to_string(DC) + " outside 0.." + std::to_string(slots_);
    if (LIMIT != kEndNotSeen && (LIMIT < 0 || LIMIT > slots_)) return "LIMIT " + std::to_string(LIMIT);
    if (FILECOUNT >= slots_ && base() % kShift != 0)
      return "FILECOUNT " + std::to_string(FILECOUNT) + " is not " + std::to_string(slots_) + " plus a multiple of " +
             std::to_string(kShift);
    return {};
  }

  // Chapter lines, first kLineColumns characters each: slot s in THING[s],
  // [0] unused. Slot s holds chapter line FILECOUNT - slots() + s.
  std::vector<Line> THING;
  // The line in slot s (0..slots()). Slots are counted in int, as DC and
  // LIMIT are; a slot in that range is a valid index into THING.
  Line& slot(int s) { return THING[static_cast<std::size_t>(s)]; }
  const Line& slot(int s) const { return THING[static_cast<std::size_t>(s)]; }
  // The current slot: in the viewer the one on the page's bottom row, while
  // loading or searching the slot being read or scanned.
  int DC = 0;
  // The last valid slot once the chapter's last line is in the window;
  // kEndNotSeen while lines after the window remain unread.
  int LIMIT = kEndNotSeen;
  // Lines before slot 1 plus slots() (after a first load that met the end:
  // the lines read).
  std::int64_t FILECOUNT = 0;
  bool MORE = false;  // lines after the last slot remain unread; the file stands at the next
  bool LESS = false;  // chapter lines exist before slot 1

 private:
  int page_ = kPage;      // rows of chapter text on the page
  int slots_ = kSlots;    // lines the window holds: kShift plus the overlap
};

}  // namespace reader
