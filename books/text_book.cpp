#include "books/text_book.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "console/cp437.h"
#include "text/encoding.h"
#include "text/line_scan.h"
#include "text/utf8_decode.h"

namespace books {
namespace {

constexpr std::size_t kLongestHeading = 120;    // a longer line is prose
constexpr std::size_t kHeaderLines = 400;       // where "Title:" and "Author:" may stand
constexpr std::size_t kSampleBytes = 64 * 1024; // each stretch the encoding is judged by

bool is_blank_byte(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank_byte(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank_byte(s.back())) s.remove_suffix(1);
  return s;
}

// A quick look before the full test: every heading word starts with one of
// these letters.
bool may_start_heading(char c) { return c == 'C' || c == 'B' || c == 'P' || c == 'V' || c == 'L'; }

// True when a line of UTF-8 takes more than 79 columns: each character
// (a lead byte and its continuation bytes) takes one.
bool wider_than_screen(std::string_view line) {
  std::size_t columns = 0;
  for (char c : line) {
    if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80 && ++columns > text::kWrapColumns) return true;
  }
  return false;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lower(x) == lower(y);
         });
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "CHAPTER" or "Chapter", and the other heading words, in either form.
bool is_heading_word(std::string_view word) {
  static constexpr std::array<std::string_view, 10> kWords = {
      "CHAPTER", "Chapter", "BOOK", "Book", "PART", "Part", "VOLUME", "Volume", "LETTER", "Letter"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

bool is_roman(std::string_view token) {
  if (token.empty() || token.size() > 10) return false;
  const bool upper = std::string_view("IVXLCDM").find(token[0]) != std::string_view::npos;
  const std::string_view digits = upper ? "IVXLCDM" : "ivxlcdm";
  return token.find_first_not_of(digits) == std::string_view::npos;
}

bool is_number_word(std::string_view token) {
  static constexpr std::array<std::string_view, 42> kNumbers = {
      "one",     "two",      "three",    "four",    "five",     "six",     "seven",   "eight",   "nine",
      "ten",     "eleven",   "twelve",   "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
      "eighteen", "nineteen", "twenty",  "thirty",  "forty",    "fifty",   "sixty",   "seventy", "eighty",
      "ninety",  "hundred",  "first",    "second",  "third",    "fourth",  "fifth",   "sixth",   "seventh",
      "eighth",  "ninth",    "tenth",    "eleventh", "twelfth", "last",    "final"};
  // "Twenty-One" is two number words.
  while (!token.empty()) {
    const std::size_t dash = token.find('-');
    const std::string_view part = token.substr(0, dash);
    if (std::none_of(kNumbers.begin(), kNumbers.end(), [&](std::string_view n) { return equal_ignoring_case(n, part); }))
      return false;
    if (dash == std::string_view::npos) break;
    token.remove_prefix(dash + 1);
  }
  return true;
}

bool is_chapter_number(std::string_view token) {
  if (token.empty()) return false;
  if (token.find_first_not_of("0123456789") == std::string_view::npos) return token.size() <= 6;
  return is_roman(token) || is_number_word(token);
}

// Where a text starts and ends: past a Gutenberg licence header, before its footer.
struct TextBounds {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

bool is_gutenberg_mark(std::string_view line, std::string_view what) {
  line = trim(line);
  if (!starts_with(line, "***")) return false;
  line.remove_prefix(3);
  line = trim(line);
  return starts_with(line, what);
}

// The value of a header line "Name: value", or "" when the line is not one.
std::string_view header_value(std::string_view line, std::string_view name) {
  if (!starts_with(line, name)) return {};
  return trim(line.substr(name.size()));
}

void append_utf8(std::string& out, char32_t code_point) {
  std::uint8_t bytes[4];
  const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code_point), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

// A line of the file as UTF-8, whatever its encoding.
std::string to_utf8(std::string_view line, const text::LineRules& rules) {
  std::string out;
  if (!rules.code && !rules.pc_bytes) {
    text::Utf8Decoder decoder;
    bool valid = true;
    for (char c : line) valid = valid && decoder.feed(static_cast<std::uint8_t>(c)) != text::Utf8Decoder::Step::kInvalid;
    if (valid && !decoder.mid_sequence()) return std::string(line);
  }
  for (char c : line) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      append_utf8(out, rules.code ? (*rules.code)[byte] : console::cp437_to_unicode(byte));
    }
  }
  return out;
}

// The encoding judged from the start, the middle and the end of the text.
std::string encoding_sample(std::string_view bytes) {
  if (bytes.size() <= 3 * kSampleBytes) return std::string(bytes);
  std::string sample(bytes.substr(0, kSampleBytes));
  for (std::size_t from : {bytes.size() / 2, bytes.size() - kSampleBytes}) {
    // Each later stretch starts at a character, not inside one.
    for (int i = 0; i < 3 && (static_cast<std::uint8_t>(bytes[from]) & 0xC0) == 0x80; ++i) ++from;
    sample += '\n';
    sample += bytes.substr(from, kSampleBytes);
  }
  return sample;
}

// The last part of a path without its extension.
std::string name_without_extension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

// The scan of the file's lines: one pass, keeping only what the menu needs.
class TextScan {
 public:
  TextScan(std::string_view bytes, const ScanProgress& progress) : bytes_(bytes), progress_(progress) {
    bounds_.end = bytes.size();
  }

  void run() {
    const char* base = bytes_.data();
    const char* end = base + bytes_.size();
    // A byte-order mark is no part of the first line.
    const char* p = bytes_.starts_with("\xEF\xBB\xBF") ? base + 3 : base;
    std::size_t line_number = 0;
    const char* next_step = base;
    while (p < end) {
      if (p >= next_step) {
        next_step = start_step(p);
      }
      // A line is looked for a step at a time, so that a huge line is
      // passed in bounded memory too.
      const char* step_end = end - p > static_cast<std::ptrdiff_t>(kProgressStep) ? p + kProgressStep : end;
      text::LineStop stop = text::find_line_stop(p, step_end);
      while (stop.at == step_end && step_end < end) {
        next_step = start_step(step_end);
        step_end = end - step_end > static_cast<std::ptrdiff_t>(kProgressStep) ? step_end + kProgressStep : end;
        stop = text::find_line_stop(stop.at, step_end);
      }
      const std::string_view line(p, static_cast<std::size_t>(stop.at - p));
      const auto line_begin = static_cast<std::uint64_t>(p - base);
      if (stop.at < end && *stop.at == text::kEndOfFile) {
        take_line(line, stop.high, line_begin, line_begin + line.size(), line_number);
        bounds_.end = static_cast<std::uint64_t>(stop.at - base);
        break;
      }
      p = stop.at;
      if (p < end) ++p;
      if (p < end && p[-1] == text::kCarriageReturn && *p == text::kLineFeed) ++p;
      if (!take_line(line, stop.high, line_begin, static_cast<std::uint64_t>(p - base), line_number)) break;
      ++line_number;
    }
    if (pending_heading_) accept_heading();
  }

  TextBounds bounds() const { return bounds_; }
  bool has_tab() const { return has_tab_; }
  // The first lines that hold bytes above ASCII, wherever they stand: the
  // ones an encoding shows in.
  const std::string& high_lines() const { return high_lines_; }
  // A heading line found: where it begins, and its text (kept, so that the
  // file need not be read there again).
  struct Heading {
    std::uint64_t begin;
    std::string line;
  };
  const std::vector<Heading>& headings() const { return headings_; }
  std::string_view title() const { return title_; }
  std::string_view author() const { return author_; }
  // True when some line takes more than 79 columns, read in a single-byte
  // encoding (one column a byte) or in UTF-8.
  bool wide(bool single_byte) const { return single_byte ? widest_line_ > text::kWrapColumns : wide_utf8_; }

 private:
  // False once the text has ended (at a Gutenberg footer).
  // Reports the bytes before `at` done, and looks for a tab in the step from
  // `at` while its bytes are at hand; gives where the step ends.
  const char* start_step(const char* at) {
    const char* base = bytes_.data();
    if (progress_ && at > base) progress_(static_cast<std::uint64_t>(at - base));
    const auto n = std::min<std::size_t>(kProgressStep, bytes_.size() - static_cast<std::size_t>(at - base));
    if (!has_tab_) has_tab_ = std::memchr(at, '\t', n) != nullptr;
    return at + n;
  }

  // `next` is where the line after it begins.
  // `high`: the line holds a byte above ASCII.
  bool take_line(std::string_view line, bool high, std::uint64_t begin, std::uint64_t next,
                 std::size_t line_number) {
    if (high && high_lines_.size() < kHighLinesSample) {
      high_lines_.append(line.substr(0, kHighLinesSample));
      high_lines_ += '\n';
    }
    // The first character that is not a blank tells most lines apart.
    std::size_t first = 0;
    while (first < line.size() && is_blank_byte(line[first])) ++first;
    const bool blank = first == line.size();
    const char lead = blank ? ' ' : line[first];
    if (pending_heading_ && blank) accept_heading();
    pending_heading_.reset();
    widest_line_ = std::max(widest_line_, line.size());
    if (!wide_utf8_ && line.size() > text::kWrapColumns) wide_utf8_ = wider_than_screen(line);
    if (lead == '*') {
      if (!started_ && is_gutenberg_mark(line, "START OF")) {
        started_ = true;
        bounds_.begin = next;
        headings_.clear();
        header_done_ = true;
        previous_blank_ = true;
        return true;
      }
      if (is_gutenberg_mark(line, "END OF")) {
        bounds_.end = begin;
        return false;
      }
    }
    if (!header_done_ && line_number < kHeaderLines) take_header(line);
    if (previous_blank_ && may_start_heading(lead) && line.size() <= kLongestHeading && is_chapter_heading(line)) {
      pending_heading_ = Heading{begin, std::string(trim(line))};
    }
    previous_blank_ = blank;
    return true;
  }

  void take_header(std::string_view line) {
    if (title_.empty()) title_ = header_value(line, "Title:");
    if (author_.empty()) author_ = header_value(line, "Author:");
  }

  void accept_heading() {
    if (headings_.size() < kMaxTextChapters) headings_.push_back(std::move(*pending_heading_));
    pending_heading_.reset();
  }

  static constexpr std::size_t kProgressStep = 64 << 20;

  std::string_view bytes_;
  const ScanProgress& progress_;  // told how far the scan has gone
  TextBounds bounds_;
  bool started_ = false;        // a Gutenberg "*** START OF" line was passed
  bool header_done_ = false;    // no more "Title:" and "Author:" lines are looked for
  bool previous_blank_ = true;  // the line before was blank (the file's start counts as one)
  std::optional<Heading> pending_heading_;  // a heading line waiting for a blank line after it
  std::vector<Heading> headings_;           // the headings found, in file order
  std::string_view title_;
  std::string_view author_;
  static constexpr std::size_t kHighLinesSample = 128 * 1024;

  bool has_tab_ = false;          // some line holds a tab
  std::string high_lines_;        // the first lines with bytes above ASCII, LF-ended
  std::size_t widest_line_ = 0;  // the longest line in bytes
  bool wide_utf8_ = false;       // some line read as UTF-8 takes more than 79 columns
};

}  // namespace

bool is_chapter_heading(std::string_view line) {
  line = trim(line);
  const std::size_t space = line.find_first_of(" \t");
  if (space == std::string_view::npos || !is_heading_word(line.substr(0, space))) return false;
  std::string_view rest = trim(line.substr(space));
  const std::size_t token_end = rest.find_first_of(" \t.:,;");
  return is_chapter_number(rest.substr(0, token_end));
}

TextBookLayout lay_out_text_book(std::string_view bytes, std::string_view file_name,
                                 const ScanProgress& progress) {
  TextScan scan(bytes, progress);
  scan.run();
  const TextBounds bounds = scan.bounds();
  const std::string_view body = bytes.substr(bounds.begin, bounds.end - std::min(bounds.begin, bounds.end));

  TextBookLayout book;
  const text::Encoding encoding = text::detect_encoding(encoding_sample(body) + "\n" + scan.high_lines());
  text::apply_encoding(encoding, book.rules);
  book.encoding = encoding.name;
  book.rules.wrap = scan.wide(book.rules.code || book.rules.pc_bytes) || scan.has_tab();
  book.title = to_utf8(scan.title(), book.rules);
  book.author = to_utf8(scan.author(), book.rules);
  if (book.title.empty()) book.title = name_without_extension(file_name);

  const auto& headings = scan.headings();
  if (headings.size() < 2) {
    book.chapters.push_back({bounds.begin, std::max(bounds.begin, bounds.end), name_without_extension(file_name)});
    return book;
  }
  for (std::size_t i = 0; i < headings.size(); ++i) {
    // Text before the first heading (a title page, contents) opens the first chapter.
    const std::uint64_t begin = i == 0 ? bounds.begin : headings[i].begin;
    const std::uint64_t end = i + 1 < headings.size() ? headings[i + 1].begin : bounds.end;
    std::string title = to_utf8(headings[i].line, book.rules);
    book.chapters.push_back({begin, end, std::move(title)});
  }
  return book;
}

}  // namespace books
