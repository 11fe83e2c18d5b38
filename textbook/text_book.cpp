#include "textbook/text_book.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "charset/columns.h"
#include "book/gutenberg.h"
#include "textbook/heading_rules.h"
#include "textbook/plain_lines.h"
#include "textbook/text_split.h"
#include "charset/pc_text.h"
#include "text/blanks.h"
#include "text/encoding.h"
#include "text/line_scan.h"
#include "base/file_stem.h"
#include "base/read_fully.h"
#include "charset/utf8_decode.h"

namespace books::textbook {
namespace {

using text::is_blank;
using text::trim_blanks;

constexpr std::size_t kHeaderLines = 400;       // where "Title:" and "Author:" may stand
constexpr std::size_t kSampleBytes = 64 * 1024; // each stretch the encoding is judged by
constexpr std::size_t kLongestTitle = 60;       // an opening line longer than this is not the title

// The largest n' <= n that does not cut a UTF-8 sequence of `text`.
std::size_t character_boundary(std::string_view text, std::size_t n) {
  for (int i = 0; i < 3 && n > 0 && n < text.size() && (static_cast<std::uint8_t>(text[n]) & 0xC0) == 0x80; ++i) --n;
  return n;
}

// Where a text starts and ends: past a Gutenberg licence header, before its footer.
struct TextBounds {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// The value of a header line "Name: value", or "" when the line is not one.
std::string_view header_value(std::string_view line, std::string_view name) {
  if (!line.starts_with(name)) return {};
  return trim_blanks(line.substr(name.size()));
}

// The scan of the file's lines: one pass, keeping only what the menu needs.
// The bytes come a chunk at a time, so that a file of any size, and a line
// of any length, is scanned in bounded memory.
// True when `bytes` are UTF-8 throughout; a sequence cut at their end
// counts as UTF-8 unless they are the whole line.
bool utf8_so_far(std::string_view bytes, bool whole_line) {
  charset::Utf8Decoder decoder;
  for (char c : bytes) {
    if (decoder.feed(static_cast<std::uint8_t>(c)) == charset::Utf8Decoder::Step::kInvalid) return false;
  }
  return !whole_line || !decoder.mid_sequence();
}

class TextScan {
 public:
  // A scan from the file's start (kNone), or from a cut of a file scanned
  // in segments (textbook/text_split.h) of the kind given: it takes the header
  // and opening lines as behind it, a licence header as passed and the
  // line before as the cut's kind says; what depends on the text before
  // the cut it records for a merge to decide (see can_take). The scans
  // from cuts of one file count the headings they hold in `held`.
  explicit TextScan(CutKind from = CutKind::kNone, std::atomic<std::size_t>* held = nullptr)
      : from_(from), from_split_(from != CutKind::kNone), held_(held) {
    if (from_split_) {
      started_ = header_done_ = true;
      previous_blank_ = from == CutKind::kAfterEmpty;
      opening_ = Opening::kDone;
    }
  }

  // Scans `chunk`, which starts at `offset` in the file and follows the
  // bytes consumed before; `last` when the file ends with it. Gives how
  // many bytes it consumed: a line cut by the chunk's end is left for the
  // next call, unless it began the chunk (it is then a line longer than a
  // chunk, followed on into the next ones).
  std::size_t feed(std::string_view chunk, std::uint64_t offset, bool last) {
    if (ended_) return chunk.size();
    if (!fed_) opens_with_text_ = !chunk.empty() && may_open_segment(chunk[0]);
    fed_ = true;
    const char* base = chunk.data();
    const char* end = base + chunk.size();
    const char* p = base;
    // A byte-order mark is no part of the first line.
    if (offset == 0 && chunk.starts_with("\xEF\xBB\xBF")) p += 3;
    if (skip_lf_) {
      skip_lf_ = false;
      if (p < end && *p == text::kLineFeed) {
        if (bounds_.begin == offset) ++bounds_.begin;
        ++p;
      }
    }
    const std::size_t consumed = scan_lines(p, base, end, offset, last);
    flush_alone();
    return consumed;
  }

  bool ended() const { return ended_; }
  TextBounds bounds() const { return bounds_; }
  bool has_tab() const { return has_tab_; }
  // The first lines that hold bytes above ASCII, wherever they stand: the
  // ones an encoding shows in.
  const std::string& high_lines() const { return high_lines_; }
  // Gives the headings found, in file order (see HeadingList), once.
  std::vector<Heading> take_headings() { return kept_.take_headings(); }
  // The last heading past kMaxTextChapters, read as text of the last chapter.
  const std::optional<Heading>& last_past_cap() const { return kept_.last_past_cap(); }
  const std::string& title() const { return title_; }
  // The text's first line, when it stands as a title: at most 60
  // characters, no heading, and a blank line after it.
  const std::string& opening_title() const { return opening_title_; }
  const std::string& author() const { return author_; }
  // True when some line takes more than 79 columns, read in a single-byte
  // encoding (one column a byte) or in UTF-8.
  bool wide(bool single_byte) const { return single_byte ? wide_bytes_ : wide_utf8_; }

  // True when this scan, having scanned the file up to a cut, may take on
  // the scan `later` made from that cut as its own: its state there is the
  // one `later` took for granted, and `later` decided all it met alone.
  // Else this scan must go on over the segment itself.
  bool can_take(const TextScan& later) const {
    // Past the headings it held, the later scan knows only the last ones of
    // each kind: enough once this scan's list is full.
    if (ended_ || long_line_ || skip_lf_ || !later.from_split_ || (later.overflowed_ && !kept_.full())) return false;
    // The line before the cut was as the cut's kind says (after text: not
    // blank, and a licence mark counts as blank; after an empty line: no
    // heading or title waits), the opening lines are behind (after text,
    // the line at the cut ends them), and no header line is looked for;
    // the later scan met no licence header's end that this one still
    // waits for.
    // Blank lines alone after an empty line leave the opening lines, and
    // the header, as they were: none is a title or a header line.
    const bool line_before = later.from_ == CutKind::kAfterText
                                 ? !previous_blank_ && later.opens_with_text_ && opening_ != Opening::kLooking
                                 : previous_blank_ && !pending_heading_ && !previous_ &&
                                       (opening_ == Opening::kDone || (opening_ == Opening::kLooking && later.only_blank_));
    return line_before && (header_done_ || line_number_ >= kHeaderLines || later.only_blank_) &&
           (started_ || !later.met_start_mark_);
  }

  // Goes on from the cut as `later` did (can_take holds): what it found
  // comes after what this scan found, decided as this scan would have.
  void take(TextScan&& later) {
    // The line at the cut is text: it ends a title the line before began,
    // and the heading the line before was waits in vain for a blank line.
    // Blank lines alone leave the text's first line still to come.
    if (opening_ == Opening::kCandidate) opening_title_.clear();
    if (!later.only_blank_) opening_ = Opening::kDone;
    only_blank_ = only_blank_ && later.only_blank_;
    line_number_ += later.line_number_;
    if (!later.overflowed_) {
      for (Heading& heading : later.candidates_) kept_.offer(std::move(heading));
    } else {
      // The list is full: of the later headings only the last that the
      // list takes counts, the last that is no Roman numeral or is I, or
      // the last that goes on from the list's last Roman numeral.
      std::optional<Heading>* last = &later.last_plain_;
      std::optional<Heading> next_roman;
      if (const auto found = later.last_of_roman_.find(kept_.last_roman() + 1); found != later.last_of_roman_.end())
        next_roman = std::move(found->second);
      if (next_roman && (!*last || next_roman->begin > (*last)->begin)) last = &next_roman;
      if (*last) kept_.offer(std::move(**last));
    }
    pending_heading_ = std::move(later.pending_heading_);
    previous_ = std::move(later.previous_);
    previous_blank_ = later.previous_blank_;
    has_tab_ = has_tab_ || later.has_tab_;
    wide_bytes_ = wide_bytes_ || later.wide_bytes_;
    wide_utf8_ = wide_utf8_ || later.wide_utf8_;
    // The sample keeps a line while it is under its size, as if the lines
    // had come to this scan.
    for (std::size_t at = 0; at < later.high_lines_.size() && high_lines_.size() < kHighLinesSample;) {
      const std::size_t next = later.high_lines_.find('\n', at) + 1;
      high_lines_.append(later.high_lines_, at, next - at);
      at = next;
    }
    bounds_.end = later.bounds_.end;
    ended_ = later.ended_;
  }

 private:
  struct Line {
    std::uint64_t begin;   // where it starts in the file
    std::string prefix;    // for a line longer than a chunk: its first bytes
    std::size_t length;    // its length in bytes
    bool high;             // it holds a byte above ASCII
    bool tab = false;      // for a line longer than a chunk: a tab in what was read of it
  };

  // Takes the lines of the chunk from `p`; gives the bytes consumed.
  std::size_t scan_lines(const char* p, const char* base, const char* end, std::uint64_t offset, bool last) {
    const auto size = static_cast<std::size_t>(end - base);
    if (long_line_) p = continue_long_line(p, base, end, offset, last);
    text::LineStopScanner stops(end);
    while (!ended_ && p < end) {
      if (only_blank_ || opening_ == Opening::kLooking) {
        // No line but blank ones yet: they go by until the first that is
        // not blank, which the scan takes itself.
        if (previous_blank_ && !pending_heading_) {
          const PlainRun run = books::textbook::pass_plain_lines(p, end, true, looks_at_every_line,
                                                                 std::numeric_limits<std::size_t>::max());
          if (run.lines > 0) {
            has_tab_ = has_tab_ || run.tab;
            pass_plain_lines(run);
            p = run.at;
            continue;
          }
        }
      } else if (may_pass_plain_lines(p, end)) {
        alone_.clear();
        const PlainRun run = books::textbook::pass_plain_lines(p, end, previous_blank_, needs_look_after_blank,
                                                               kLongestHeading, &alone_);
        if (run.lines > 0) {
          // No line passed is a licence mark, so a tab in them is the text's.
          has_tab_ = has_tab_ || run.tab;
          for (const std::string_view line : alone_)
            take_alone(line, offset + static_cast<std::uint64_t>(line.data() - base));
          pass_plain_lines(run);
          p = run.at;
          continue;
        }
      }
      const text::LineStop stop = stops.next(p);
      const bool cr_at_end = stop.at + 1 == end && *stop.at == text::kCarriageReturn;
      if (!last && (stop.at == end || cr_at_end)) {
        if (p != base) return static_cast<std::size_t>(p - base);
        if (stop.at == end) {
          long_line_ = Line{offset, std::string(p, std::min(kLongPrefix, size)), size, stop.high, holds_tab(p, size)};
          return size;
        }
        skip_lf_ = true;  // a line filling the chunk ended at its last byte, a CR
      }
      p = end_line(Line{offset + static_cast<std::uint64_t>(p - base), {}, static_cast<std::size_t>(stop.at - p),
                        stop.high},
                   std::string_view(p, static_cast<std::size_t>(stop.at - p)), stop.at, base, end, offset);
    }
    if (last) finish();
    return size;
  }

  // Follows a line longer than a chunk into the next one; gives where the
  // bytes after it start (the chunk's end while it goes on).
  const char* continue_long_line(const char* p, const char* base, const char* end, std::uint64_t offset, bool last) {
    const text::LineStop stop = text::find_line_stop(p, end);
    const auto length = static_cast<std::size_t>(stop.at - p);
    std::string& prefix = long_line_->prefix;
    prefix.append(p, std::min(length, kLongPrefix - std::min(kLongPrefix, prefix.size())));
    long_line_->length += length;
    long_line_->high = long_line_->high || stop.high;
    long_line_->tab = long_line_->tab || holds_tab(p, length);
    if (!last && stop.at == end) return end;
    if (!last && stop.at + 1 == end && *stop.at == text::kCarriageReturn) skip_lf_ = true;
    Line line = std::move(*long_line_);
    long_line_.reset();
    const std::string head = std::move(line.prefix);
    return end_line(std::move(line), head, stop.at, base, end, offset);
  }

  // Takes a whole line (`text`: its bytes, or their start for a long one)
  // that stops at `stop` in the chunk; gives where the next line starts.
  const char* end_line(Line line, std::string_view text, const char* stop, const char* base, const char* end,
                       std::uint64_t offset) {
    const auto at = [&](const char* q) { return offset + static_cast<std::uint64_t>(q - base); };
    if (stop < end && *stop == text::kEndOfFile) {
      take_line(line, text, line.begin + line.length);
      bounds_.end = at(stop);
      finish();
      return end;
    }
    const char* next = stop;
    if (next < end) ++next;
    if (next < end && next[-1] == text::kCarriageReturn && *next == text::kLineFeed) ++next;
    if (!take_line(line, text, at(next))) {
      finish();
      return end;
    }
    return next;
  }

  void finish() {
    if (pending_heading_) accept_heading();
    ended_ = true;
  }

  // True when the lines from `p` need a close look only where
  // books::pass_plain_lines stops: the header and the opening lines are
  // behind, no heading waits for a blank line, and the line at `p`
  // underlines no title before it. After a blank line the pass looks at
  // the line at `p` as a line after one (a blank line leaves no title
  // waiting for an underline).
  bool may_pass_plain_lines(const char* p, const char* end) {
    if (pending_heading_ || opening_ != Opening::kDone) return false;
    if (!header_done_ && line_number_ < kHeaderLines) return false;
    if (previous_) {
      while (p < end && is_blank(*p)) ++p;
      if (p == end || *p == '=' || *p == '-' || *p == '*') return false;
      previous_.reset();  // no underline follows it
    }
    return true;
  }

  // Takes a line the pass found alone between empty lines (`begin` in the
  // file), as take_line would: a heading when it is one. The last line
  // judged is remembered, as a text's headings often repeat; and once
  // only the last of the headings taken counts (the list is full, or the
  // segment holds no more), a run of that same heading is offered once,
  // for its last line, before any other heading and at the chunk's end.
  void take_alone(std::string_view line, std::uint64_t begin) {
    // The run waiting goes on: only its last line changes.
    if (lazy_ && same_bytes(line, last_alone_raw_)) {
      lazy_begin_ = begin;
      return;
    }
    if (line != last_alone_raw_) {
      flush_alone();
      last_alone_raw_ = line;
      const std::string_view trimmed = trim_blanks(line);
      last_alone_.line = trimmed;
      last_alone_heading_ = !trimmed.empty() && may_start_heading(trimmed[0]) && is_chapter_heading(trimmed);
      last_alone_.roman = last_alone_heading_ || trimmed.empty() || !may_start_heading(trimmed[0])
                              ? 0
                              : roman_heading_value(trimmed);
      last_alone_heading_ = last_alone_heading_ || last_alone_.roman != 0;
    }
    if (!last_alone_heading_) return;
    if (from_split_ ? overflowed_ : kept_.full()) {
      lazy_begin_ = begin;
      lazy_ = true;
      return;
    }
    offer_alone(begin);
  }

  // Whether two short lines hold the same bytes: byte by byte, as a line
  // alone is a few bytes long.
  static bool same_bytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  // Offers the remembered heading at `begin` (a heading waiting for a
  // blank line, after it, waits on).
  void offer_alone(std::uint64_t begin) {
    if (!from_split_) {
      kept_.offer(begin, last_alone_.line, last_alone_.roman);
      return;
    }
    accept(Heading{begin, last_alone_.line, last_alone_.roman});
  }

  // Offers the last of a run of the remembered heading, when one waits.
  void flush_alone() {
    if (!lazy_) return;
    lazy_ = false;
    offer_alone(lazy_begin_);
  }

  // A choice of the lines after blank lines to look at: every one.
  static bool looks_at_every_line(std::string_view, std::string_view) { return true; }

  // Takes the lines a pass went over as take_line would have: blank lines,
  // and lines of ASCII text that are no heading, title or licence mark.
  void pass_plain_lines(const PlainRun& run) {
    line_number_ += run.lines;
    // In ASCII a byte is a column.
    if (run.wide) wide_bytes_ = wide_utf8_ = true;
    previous_blank_ = run.after_blank;
  }

  // Takes one line; `next` is where the line after it begins. False once
  // the text has ended (at a Gutenberg footer). Only the line's first
  // 4 KiB are looked at, however it was read.
  bool take_line(const Line& whole, std::string_view text, std::uint64_t next) {
    const std::string_view line = text.substr(0, kLongPrefix);
    const std::size_t number = line_number_++;
    if (whole.high && high_lines_.size() < kHighLinesSample) {
      high_lines_.append(line.substr(0, character_boundary(line, line.size())));
      high_lines_ += '\n';
    }
    // The first character that is not a blank tells most lines apart; a
    // line longer than what is looked at counts as holding text.
    std::size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    const bool blank = first == line.size() && whole.length == line.size();
    const char lead = first < line.size() ? line[first] : ' ';
    only_blank_ = only_blank_ && blank;
    if (pending_heading_ && blank) accept_heading();
    pending_heading_.reset();
    take_opening_line(line, blank);
    const std::optional<Heading> underlined = underlined_heading(line, blank);
    // A line after a blank one may be a title that the next line underlines.
    previous_.reset();
    if (!blank && previous_blank_ && whole.length <= kLongestHeading)
      previous_ = Heading{whole.begin, std::string(trim_blanks(line))};
    // Tabs count in the text, and a footer line is none of it: the line is
    // judged whole, however many chunks it came in.
    const bool footer = lead == '*' && is_gutenberg_mark(line, "END OF");
    if (!footer) has_tab_ = has_tab_ || whole.tab || holds_tab(text.data(), text.size());
    wide_bytes_ = wide_bytes_ || whole.length > text::kWrapColumns;
    // A line of ASCII takes a column a byte; one with other characters may
    // take up to charset::kLongestPcText a character. A line that is not
    // UTF-8 reads as PC bytes whole (text::TextFile), a column a byte.
    if (!wide_utf8_ && (whole.length > text::kWrapColumns ||
                        (whole.high && whole.length * charset::kLongestPcText > text::kWrapColumns))) {
      wide_utf8_ = whole.high && !utf8_so_far(line, line.size() == whole.length)
                       ? whole.length > text::kWrapColumns
                       : charset::wider_than(line, text::kWrapColumns);
    }
    if (lead == '*') {
      const bool start_mark = is_gutenberg_mark(line, kGutenbergStart);
      met_start_mark_ = met_start_mark_ || start_mark;
      if (!started_ && start_mark) {
        started_ = true;
        bounds_.begin = next;
        flush_alone();
        kept_.clear();
        previous_.reset();
        opening_ = Opening::kLooking;
        opening_title_.clear();
        header_done_ = true;
        previous_blank_ = true;
        return true;
      }
      if (is_gutenberg_mark(line, kGutenbergEnd)) {
        bounds_.end = whole.begin;
        return false;
      }
    }
    if (!header_done_ && number < kHeaderLines) take_header(line);
    if (underlined) {
      pending_heading_ = underlined;
    } else if (previous_blank_ && may_start_heading(lead) && whole.length <= kLongestHeading) {
      if (is_chapter_heading(line)) {
        pending_heading_ = Heading{whole.begin, std::string(trim_blanks(line))};
      } else if (const int value = roman_heading_value(line); value != 0) {
        pending_heading_ = Heading{whole.begin, std::string(trim_blanks(line)), value};
      }
    }
    previous_blank_ = blank;
    return true;
  }

  // The line after a title line that stood alone after a blank line: when
  // it underlines that line, the title is a heading.
  std::optional<Heading> underlined_heading(std::string_view line, bool blank) const {
    if (blank || !previous_ || !underlines(line, utf8_columns(previous_->line))) return std::nullopt;
    return previous_;
  }

  // Follows the text's first non-blank line and the line after it.
  void take_opening_line(std::string_view line, bool blank) {
    if (opening_ == Opening::kLooking && !blank) {
      const std::string_view trimmed = trim_blanks(line);
      const bool fits = utf8_columns(trimmed) <= kLongestTitle && !is_chapter_heading(trimmed) &&
                        roman_heading_value(trimmed) == 0;
      opening_ = fits ? Opening::kCandidate : Opening::kDone;
      if (fits) opening_title_ = trimmed;
    } else if (opening_ == Opening::kCandidate) {
      opening_ = Opening::kDone;
      if (!blank) opening_title_.clear();
    }
  }

  static bool holds_tab(const char* bytes, std::size_t n) { return std::memchr(bytes, '\t', n) != nullptr; }

  void take_header(std::string_view line) {
    if (title_.empty()) title_ = header_value(line, "Title:");
    if (author_.empty()) author_ = header_value(line, "Author:");
  }

  // Accepts the heading waiting for a blank line, after the run of a
  // heading alone that waits to be offered.
  void accept_heading() {
    flush_alone();
    accept(std::move(*pending_heading_));
    pending_heading_.reset();
  }

  void accept(Heading heading) {
    if (!from_split_) {
      kept_.offer(std::move(heading));
      return;
    }
    // The last heading of each kind, for a merge whose list is full by
    // the cut.
    if (heading.roman > 1)
      last_of_roman_[heading.roman] = heading;
    else
      last_plain_ = heading;
    if (!overflowed_ && candidates_.size() <= kMaxTextChapters &&
        (held_ == nullptr || held_->fetch_add(1, std::memory_order_relaxed) < kMostHeldHeadings)) {
      candidates_.push_back(std::move(heading));
    } else {
      // More than the cap in this segment, or more than the segments may
      // hold together: memory stays bounded. What is kept of them depends
      // on the headings before the cut; unless the list is full there,
      // the merge scans this segment again.
      overflowed_ = true;
    }
  }

  static constexpr std::size_t kHighLinesSample = 128 * 1024;
  static constexpr std::size_t kLongPrefix = 4096;  // what is kept of a line longer than a chunk

  // The headings the scans from the cuts of one file hold at most, all
  // together: so many that only a file of more headings than a book keeps
  // is scanned again in part.
  static constexpr std::size_t kMostHeldHeadings = 2 * kMaxTextChapters;

  const CutKind from_;          // the kind of cut the scan started at (kNone: the file's start)
  const bool from_split_;       // it started at a cut between segments, not at the file's start
  std::atomic<std::size_t>* const held_;  // (from a cut) the headings held by the scans from the file's cuts, or null
  bool overflowed_ = false;     // (from a cut) it met more headings than it holds
  std::optional<Heading> last_plain_;     // (from a cut) the last heading that is no Roman numeral alone, or is I
  std::map<int, Heading> last_of_roman_;  // (from a cut) the last Roman numeral alone of each value above I
  bool met_start_mark_ = false;  // it passed a "*** START OF" line, whether or not the text started there
  bool fed_ = false;             // some bytes were fed
  bool opens_with_text_ = false;  // its first byte may open a segment (textbook/text_split.h)
  bool only_blank_ = true;        // every line it took so far is blank
  AloneLines alone_;              // the lines alone between empty lines of the last plain pass
  Heading last_alone_;            // the last of those judged: its text, and its Roman value
  std::string last_alone_raw_;    // the bytes of that line
  bool last_alone_heading_ = false;  // it is a heading
  bool lazy_ = false;             // a run of it waits to be offered, for its last line:
  std::uint64_t lazy_begin_ = 0;  // where that line begins
  std::vector<Heading> candidates_;  // (from a cut) the headings that stood alone, in file order, undecided
  TextBounds bounds_{0, std::numeric_limits<std::uint64_t>::max()};  // the end: until a footer or Ctrl-Z
  bool ended_ = false;          // the text has ended: nothing more is scanned
  bool skip_lf_ = false;        // the last chunk ended in a CR: an LF opening the next belongs to it
  std::optional<Line> long_line_;  // a line longer than a chunk, followed into the next chunk
  std::size_t line_number_ = 0;    // lines taken so far
  bool started_ = false;        // a Gutenberg "*** START OF" line was passed
  bool header_done_ = false;    // no more "Title:" and "Author:" lines are looked for
  bool previous_blank_ = true;  // the line before was blank (the file's start counts as one)
  std::optional<Heading> pending_heading_;  // a heading line waiting for a blank line after it
  HeadingList kept_;            // (from the file's start) the headings found and kept
  std::optional<Heading> previous_;  // the line before, when it may be an underlined title
  enum class Opening { kLooking, kCandidate, kDone };
  Opening opening_ = Opening::kLooking;  // where the scan is in the text's first lines
  std::string opening_title_;   // the text's first line, while it may be the title
  std::string title_;           // the header's "Title:" value
  std::string author_;          // the header's "Author:" value
  bool has_tab_ = false;        // some line holds a tab
  std::string high_lines_;      // the first lines with bytes above ASCII, LF-ended
  bool wide_bytes_ = false;      // some line is longer than 79 bytes
  bool wide_utf8_ = false;       // some line read as UTF-8 takes more than 79 columns
};

// The encoding judged from the start, the middle and the end of the text
// [begin, end).
std::string encoding_sample(const ReadAt& read, std::uint64_t begin, std::uint64_t end) {
  const std::uint64_t size = end - begin;
  if (size <= 3 * kSampleBytes) return read(begin, static_cast<std::size_t>(size));
  std::string sample = read(begin, kSampleBytes);
  for (std::uint64_t from : {begin + size / 2, end - kSampleBytes}) {
    // Each later stretch starts at a character, not inside one.
    const std::string stretch = read(from, kSampleBytes);
    std::size_t skip = 0;
    while (skip < 3 && skip < stretch.size() && (static_cast<std::uint8_t>(stretch[skip]) & 0xC0) == 0x80) ++skip;
    sample += '\n';
    sample.append(stretch, skip);
  }
  return sample;
}

// The book a finished scan found in a file of `size` bytes.
TextBookLayout lay_out(TextScan& scan, std::uint64_t size, std::string_view file_name, const ReadAt& read) {
  TextBounds bounds = scan.bounds();
  bounds.end = std::min(bounds.end, size);
  bounds.begin = std::min(bounds.begin, bounds.end);

  TextBookLayout book;
  const text::Encoding encoding =
      text::detect_encoding(encoding_sample(read, bounds.begin, bounds.end) + "\n" + scan.high_lines());
  text::apply_encoding(encoding, book.rules);
  book.encoding = encoding.name;
  book.rules.wrap = scan.wide(book.rules.code || book.rules.pc_bytes) || scan.has_tab();
  book.title = text::utf8_of_line(scan.title(), book.rules);
  book.author = text::utf8_of_line(scan.author(), book.rules);
  if (book.title.empty()) book.title = text::utf8_of_line(scan.opening_title(), book.rules);
  if (book.title.empty()) book.title = base::file_stem(file_name);

  const std::vector<Heading> headings = scan.take_headings();
  if (headings.size() < 2) {
    book.chapters.push_back({bounds.begin, bounds.end, base::file_stem(file_name)});
    return book;
  }
  for (std::size_t i = 0; i < headings.size(); ++i) {
    // Text before the first heading (a title page, contents) opens the first chapter.
    const std::uint64_t begin = i == 0 ? bounds.begin : headings[i].begin;
    const std::uint64_t end = i + 1 < headings.size() ? headings[i + 1].begin : bounds.end;
    book.chapters.push_back({begin, end, text::utf8_of_line(headings[i].line, book.rules)});
  }
  // Past the cap the last chapter runs on to the text's end: it is named by
  // the last heading it holds, so that its menu entry ("FIRST - LAST") says
  // how far it reaches.
  if (scan.last_past_cap() && !book.chapters.empty())
    book.chapters.back().title = text::utf8_of_line(scan.last_past_cap()->line, book.rules);
  return book;
}

// Where a scan over a stretch of a file stopped.
struct ScanEnd {
  std::uint64_t reached = 0;  // the bytes before it were consumed (all read, once the scan or the file ended)
  bool file_ended = false;    // a read came short: the file ends at `reached`
  int error = 0;              // the errno of a failed read, or 0
};

// Feeds `scan` the bytes of the file on `fd` from `begin`, where the bytes
// before were consumed, up to `end` or the file's end, `chunk_bytes` at a
// time; it stops sooner once the scan has ended.
ScanEnd scan_range(TextScan& scan, int fd, std::uint64_t begin, std::uint64_t end, std::size_t chunk_bytes) {
  std::vector<char> chunk(chunk_bytes);
  std::size_t held = 0;        // bytes in `chunk`: the unconsumed end of the last read, then the new ones
  std::uint64_t offset = begin;  // where `chunk` starts in the file
  for (;;) {
    const auto asked = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_bytes - held, end - offset - held));
    const ssize_t got = base::read_fully(fd, chunk.data() + held, asked, offset + held);
    if (got < 0) return {offset, false, errno};
    const bool last = static_cast<std::size_t>(got) < asked;
    held += static_cast<std::size_t>(got);
    const std::size_t consumed = scan.feed(std::string_view(chunk.data(), held), offset, last);
    if (last || scan.ended()) return {offset + held, last, 0};
    std::memmove(chunk.data(), chunk.data() + consumed, held - consumed);
    held -= consumed;
    offset += consumed;
    if (offset + held == end) return {offset, false, 0};
  }
}

constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::uint64_t>::max();

// A segment of a file scanned on a thread of its own, from a cut.
struct SegmentScan {
  SegmentScan(CutKind from, std::atomic<std::size_t>* held) : scan(from, held) {}
  TextScan scan;
  ScanEnd end;
  bool whole = false;  // the scan went over the segment to its end (or to the text's end), no read failing
  std::atomic<bool> done{false};  // the fields above are final: set by the thread that scanned it
};

// Scans the segment [begin, end) of the file (end: kToTheEnd for the last).
void scan_segment(SegmentScan& segment, int fd, std::uint64_t begin, std::uint64_t end, std::size_t chunk_bytes) {
  try {
    segment.end = scan_range(segment.scan, fd, begin, end, chunk_bytes);
    const bool to_its_end = end == kToTheEnd || (!segment.end.file_ended && segment.end.reached == end);
    segment.whole = segment.end.error == 0 && (to_its_end || segment.scan.ended());
  } catch (const std::exception&) {
    segment.whole = false;  // out of memory: the segment is scanned again after the one before
  }
  segment.done.store(true, std::memory_order_release);
  segment.done.notify_one();
}

// The threads a file is scanned on, the calling one among them.
unsigned thread_count(const TextFileReading& how) {
  const unsigned threads = how.threads != 0 ? how.threads : std::thread::hardware_concurrency();
  return std::clamp(threads, 1u, kMaxScanThreads);
}

// How many segments a file of `size` bytes is cut into.
unsigned segment_count(std::uint64_t size, const TextFileReading& how) {
  // On one thread the cuts would gain nothing.
  const unsigned threads = thread_count(how);
  const unsigned segments = how.segments != 0 ? how.segments : threads > 1 ? threads * kSegmentsPerThread : 1;
  const std::uint64_t most = size / std::max<std::uint64_t>(how.min_segment_bytes, 1);
  return static_cast<unsigned>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(segments, most)));
}

// Scans the file on `fd` into `scan`, which starts at the file's start:
// in one go, or, for a large file, cut into segments scanned at once by a
// few threads (each takes the next segment left, so that a slow one holds
// up little), then taken on in file order. A segment whose scan cannot be
// taken on as it stands (see TextScan::can_take) is scanned again by
// `scan` itself, with the state the text before it left: the result is the
// single scan's whatever the file holds.
ScanEnd scan_file(TextScan& scan, int fd, const TextFileReading& how, TextScanTally& tally) {
  struct stat file {};
  const std::uint64_t size = ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) ? static_cast<std::uint64_t>(file.st_size) : 0;
  const unsigned wanted = segment_count(size, how);
  std::vector<Cut> cuts;
  if (wanted > 1)
    cuts = find_cuts([fd](std::uint64_t at, std::size_t n) { return base::read_string(fd, at, n); }, size, wanted,
                     how.split_search_bytes);
  tally.segments = static_cast<unsigned>(cuts.size()) + 1;
  if (how.cuts_found) how.cuts_found();
  const auto segment_end = [&](std::size_t i) { return i < cuts.size() ? cuts[i].at : kToTheEnd; };
  std::atomic<std::size_t> held{0};  // the headings the segments' scans hold, all together
  std::vector<std::unique_ptr<SegmentScan>> segments;  // the segments after the first
  for (const Cut& cut : cuts) segments.push_back(std::make_unique<SegmentScan>(cut.kind, &held));
  std::atomic<std::size_t> next{0};  // the next of `segments` no thread has taken
  const auto scan_segments_left = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < segments.size();)
      scan_segment(*segments[i], fd, cuts[i].at, segment_end(i + 1), how.chunk_bytes);
  };
  std::vector<std::jthread> threads;  // joined on every way out
  const std::size_t helpers = std::min<std::size_t>(thread_count(how), segments.size() + 1) - 1;
  for (std::size_t i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back(scan_segments_left);
    } catch (const std::system_error&) {
      break;  // no more threads: the ones there (this one at least) scan the rest
    }
  }
  ScanEnd at = scan_range(scan, fd, 0, segment_end(0), how.chunk_bytes);
  if (scan.ended()) next.store(segments.size());  // the text ended: the segments after it are not wanted
  scan_segments_left();
  for (std::size_t i = 0; i < segments.size() && at.error == 0 && !scan.ended(); ++i) {
    SegmentScan& segment = *segments[i];
    segment.done.wait(false, std::memory_order_acquire);
    if (at.reached == cuts[i].at && segment.whole && scan.can_take(segment.scan)) {
      scan.take(std::move(segment.scan));
      at = segment.end;
      ++tally.scanned_apart;
    } else {
      at = scan_range(scan, fd, at.reached, segment_end(i + 1), how.chunk_bytes);
    }
  }
  return at;
}

}  // namespace

TextBookLayout lay_out_text_book(std::string_view bytes, std::string_view file_name) {
  TextScan scan;
  scan.feed(bytes, 0, true);
  return lay_out(scan, bytes.size(), file_name, [&](std::uint64_t at, std::size_t n) {
    return std::string(bytes.substr(std::min<std::uint64_t>(at, bytes.size()), n));
  });
}

std::optional<TextBookLayout> lay_out_text_file(int fd, std::string_view file_name, int& error,
                                                const TextFileReading& reading) {
  TextFileReading how = reading;
  // A byte-order mark is looked for in the first chunk whole.
  how.chunk_bytes = std::max<std::size_t>(how.chunk_bytes, 4);
  TextScanTally tally;
  TextScan scan;
  const ScanEnd scanned = scan_file(scan, fd, how, tally);
  if (how.tally != nullptr) *how.tally = tally;
  if (scanned.error != 0) {
    error = scanned.error;
    return std::nullopt;
  }
  const auto read = [&](std::uint64_t at, std::size_t n) { return base::read_string(fd, at, n, &error); };
  TextBookLayout book = lay_out(scan, scanned.reached, file_name, read);
  if (error != 0) return std::nullopt;
  return book;
}

}  // namespace books::textbook
