// The search's scan of a chapter from a slot of the line window, passing over
// blocks that cannot hold the phrase (match_scan.h).

#include "reader/match_scan.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <deque>
#include <optional>
#include <string>

#include "reader/paragraph_phrase.h"
#include "text/candidate_scan.h"

namespace reader {
namespace {

constexpr int kShift = LineWindow::kShift;
constexpr std::size_t kChunk = 64;  // columns a candidate step looks at

// The chapter line (1-based) slot `slot` holds; a first load that met the
// end counts its lines in FILECOUNT, and its base is 0.
std::int64_t chapter_line(const LineWindow& w, int slot) { return std::max<std::int64_t>(0, w.base()) + slot; }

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
  for (int s = 1; s <= w.slots(); ++s) r.INFILE.read_line(w.slot(s).storage(), w.slot(s).capacity);
  w.FILECOUNT = base + w.slots();
  w.DC = w.forward_at() + 1;
}

// The block scan's stop finder: the filter's, but for a scan that `polls`
// (a book made from a file's) a key pressed to stop the search is looked for
// at each raw block first, and a stop is then made at the block's start.
auto stop_finder(Reader& r, const text::PhraseFilter& filter, bool polls) {
  return [&r, &filter, polls](const char* begin, const char* end) {
    if (polls && r.search_stop_pressed()) return begin;
    return filter.first_stop(begin, end);
  };
}

// Whether any of slots from..to may hold the phrase.
bool slots_may_match(const Reader& r, const text::PhraseFilter& filter, int from, int to) {
  for (int s = from; s <= to; ++s) {
    const std::string_view line = r.window.slot(s).view();
    if (filter.first_stop(line.data(), line.data() + line.size()) != line.data() + line.size()) return true;
  }
  return false;
}

// At DC forward_at() + 1 of a full window, before the forward move: moves
// straight to the window in which the line-by-line scan would next meet a
// line where a match may start, or the chapter's last line, with DC on that
// line. Every match holds a line the filter stops at; it starts at most
// `lines_before` lines before that one. Every line in between holds no
// column that could start a match, so the scan would only have passed them.
// False, with nothing changed, when that window is the next one anyway.
bool jump_to_next_candidate(Reader& r, const text::PhraseFilter& filter, int lines_before, bool polls) {
  LineWindow& w = r.window;
  if (slots_may_match(r, filter, w.DC, w.slots())) return false;
  const text::TextFile::Position resume = r.INFILE.tell();
  const std::uint64_t skipped = r.INFILE.skip_lines_before(stop_finder(r, filter, polls));
  // At the end the last line is the one to scan; else the line stopped at.
  const std::int64_t stop = r.window.FILECOUNT + static_cast<std::int64_t>(skipped) + (r.INFILE.eof() ? 0 : 1);
  const std::int64_t next = std::max(stop - lines_before, w.line_of(w.DC));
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

// One scan: the phrase as the rule reads it, and the lines a match across
// line ends reads past the window's last slot.
class MatchScan {
 public:
  MatchScan(Reader& r, PhraseRule rule) : r_(r), rule_(rule), paragraph_(r.search.SEARCHSTR.view()) {}

  // The text the block scan looks for: the whole phrase within a line, or
  // the longest word of a phrase read across line ends (which every match
  // holds whole); with the lines before its line where a match may start.
  std::string_view filter_text() const {
    return rule_ == PhraseRule::kWithinLine ? r_.search.SEARCHSTR.view() : paragraph_.longest_word();
  }
  int lines_before_filter_text() const {
    return rule_ == PhraseRule::kWithinLine ? 0 : paragraph_.lines_before_longest_word();
  }
  // A book made from a file's search, which may run through the whole book,
  // looks for a key that stops it; a book directory's scan does not.
  bool polls() const { return rule_ == PhraseRule::kAcrossLineEnds; }
  // A phrase of blanks alone has no word to look for: every line is tried.
  bool filterable() const { return rule_ == PhraseRule::kWithinLine || paragraph_.text().empty() || !filter_text().empty(); }

  // Tries the columns of slot DC from column `from` up to (not with) column
  // `to` (1-based) where the phrase may start; false when the reader
  // cancelled at a match.
  bool scan_slot(int from, int to) {
    const std::string_view line = r_.window.slot(r_.window.DC).view();
    const std::size_t first = static_cast<std::size_t>(from - 1);
    const std::size_t end = std::min(line.size(), static_cast<std::size_t>(to - 1));
    for (std::size_t begin = first - first % kChunk; begin < end; begin += kChunk) {
      std::uint64_t starts = candidates(line, begin);
      if (begin < first) starts &= ~std::uint64_t{0} << (first - begin);
      if (end - begin < kChunk) starts &= (std::uint64_t{1} << (end - begin)) - 1;
      for (; starts != 0; starts &= starts - 1) {
        if (!try_at(begin + static_cast<std::size_t>(std::countr_zero(starts)))) return false;
      }
    }
    // A phrase that opens with a blank may open at the line end.
    if (rule_ == PhraseRule::kAcrossLineEnds && paragraph_.opens_with_blank() && line.size() >= first &&
        line.size() < static_cast<std::size_t>(to - 1) && !try_at(line.size()))
      return false;
    r_.search.HOLD = static_cast<int>(line.size()) + 1;
    return true;
  }

 private:
  std::uint64_t candidates(std::string_view line, std::size_t begin) const {
    if (rule_ == PhraseRule::kWithinLine) return text::phrase_starts(line, begin, r_.search.SEARCHSTR.view());
    return paragraph_.starts(line, begin, after_paragraph_line());
  }

  // The line before slot DC belongs to a paragraph; unknown before the
  // window's first slot, where none is taken to.
  bool after_paragraph_line() const {
    const int dc = r_.window.DC;
    return dc > 1 && !is_blank_line(r_.window.slot(dc - 1).view());
  }

  // Tries a match at 0-based column `column` of slot DC and shows it; false
  // when the reader cancelled there.
  bool try_at(std::size_t column) {
    r_.search.HOLD = static_cast<int>(column) + 1;
    r_.search.match_line = chapter_line(r_.window, r_.window.DC);
    r_.search.match_last_slot = r_.window.DC;
    if (rule_ == PhraseRule::kWithinLine) {
      r_.SUBSEARCH();
    } else {
      ahead_.clear();
      const int more = paragraph_.match([this](int k) { return line_after(k); }, column, after_paragraph_line());
      r_.search.FOUND = more >= 0;
      r_.search.match_last_slot += std::max(more, 0);
    }
    if (r_.search.FOUND && !r_.show_match()) {
      // The page ends on the match screen's last written row: STOP rows
      // below the match, or the match itself when it is in the last
      // slot (STOP is -1 there, which would land a line above it).
      r_.window.DC += std::max(r_.search.STOP, 0);
      r_.MENUBAR();
      return false;
    }
    return true;
  }

  // Line DC + k of the chapter: from the window, or read ahead of it (and
  // the file put back) when the window ends before the chapter does.
  std::optional<std::string_view> line_after(int k) {
    const LineWindow& w = r_.window;
    const int slot = w.DC + k;
    if (slot <= w.last_slot()) return w.slot(slot).view();
    if (!w.MORE) return std::nullopt;
    const std::size_t wanted = static_cast<std::size_t>(slot - w.slots());
    if (ahead_.size() < wanted) {
      const text::TextFile::Position back = r_.INFILE.tell();
      r_.INFILE.skip_lines(ahead_.size());
      while (ahead_.size() < wanted && !r_.INFILE.eof()) {
        ahead_.emplace_back();
        r_.INFILE.read_line(ahead_.back(), LineWindow::kLineColumns);
      }
      r_.INFILE.seek(back);
    }
    if (ahead_.size() < wanted) return std::nullopt;
    return std::string_view(ahead_[wanted - 1]);
  }

  Reader& r_;
  const PhraseRule rule_;
  const ParagraphPhrase paragraph_;  // the phrase as read across line ends
  std::deque<std::string> ahead_;    // lines after the window's last slot, read for one match
};

// Whether the lines of r.INFILE may be passed over by their raw bytes for `scan`.
bool can_pass_over(Reader& r, const MatchScan& scan) {
  return r.INFILE.plain_bytes() && scan.filterable() && text::PhraseFilter::handles(scan.filter_text());
}

}  // namespace

bool chapter_may_match(Reader& r, PhraseRule rule) {
  const MatchScan scan(r, rule);
  if (!can_pass_over(r, scan)) return true;
  const text::PhraseFilter filter(scan.filter_text());
  r.INFILE.rewind();
  r.INFILE.skip_lines_before(stop_finder(r, filter, scan.polls()));
  const bool may = !r.INFILE.eof();
  r.INFILE.rewind();
  return may;
}

namespace {

// How a scan may pass the lines of a chapter.
enum class Passing {
  kEveryLine,   // every line is read into its slot and tried
  kOverBlocks,  // where the raw bytes can judge them, lines that cannot match are only counted
};

bool scan_span(Reader& r, Passing passing, PhraseRule rule, const ScanSpan& span) {
  MatchScan scan(r, rule);
  const int lines_before = scan.lines_before_filter_text();
  const bool pass_over = passing == Passing::kOverBlocks && can_pass_over(r, scan);
  const text::PhraseFilter filter(pass_over ? scan.filter_text() : std::string_view());
  LineWindow& w = r.window;
  w.DC = span.first_slot;
  int from = span.first_column;
  const bool polls = scan.polls();
  while (w.DC <= w.LIMIT) {
    // A key pressed to stop the search, seen in a block passed over.
    if (polls && r.search.stopped) return true;
    const std::int64_t line = chapter_line(w, w.DC);
    const bool last = span.end_line != 0 && line >= span.end_line;
    if (span.end_line != 0 && line > span.end_line) return true;
    if (!scan.scan_slot(from, last ? span.end_column : std::numeric_limits<int>::max())) return false;
    if (last) return true;
    from = 1;
    ++w.DC;
    if (w.DC <= w.forward_at()) continue;
    // Each window move looks for a key pressed to stop the search.
    if (polls && r.search_stop_pressed()) return true;
    if (!(pass_over && w.MORE && jump_to_next_candidate(r, filter, lines_before, polls))) r.GETMORE();
  }
  return true;
}

}  // namespace

bool scan_for_matches(Reader& r, PhraseRule rule, const ScanSpan& span) {
  return scan_span(r, Passing::kOverBlocks, rule, span);
}

// The reference the tests hold scan_for_matches to; only they call it, and it
// is declared for them in reader/testing/scan_modes.h.
bool scan_every_line(Reader& r, PhraseRule rule, const ScanSpan& span) {
  return scan_span(r, Passing::kEveryLine, rule, span);
}

}  // namespace reader
