#pragma once
// The chapter headings of a text file, kept as its scan finds them. A
// heading line that stood alone between blank lines is offered in file
// order; the list decides whether it opens a chapter: a Roman numeral
// alone only when it goes on from the one before (or starts again at I),
// and no more than kMaxTextChapters of them, so the chapter list stays
// bounded whatever the file holds. The one scan of a file and the merge of
// a file scanned in segments both decide by it, so they cannot differ.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace books::textbook {

// More headings than this are read as text of the chapter before them.
inline constexpr std::size_t kMaxTextChapters = 100000;

// A heading line found: where it begins, and its text (kept, so that the
// file need not be read there again).
struct Heading {
  std::uint64_t begin = 0;
  std::string line;  // without its blanks at either end
  int roman = 0;     // for a Roman numeral alone: its value, else 0
};

class HeadingList {
 public:
  // Takes the next heading line in file order: kept, remembered as the
  // last past the cap, or left as text when it is a Roman numeral out of
  // order.
  void offer(Heading heading);
  // The same for the heading at `begin` with text `line` and Roman value
  // `roman`: its text is copied only when it is kept.
  void offer(std::uint64_t begin, std::string_view line, int roman);
  // Forgets every heading offered: the text proper starts after them.
  void clear() { *this = HeadingList(); }
  // Gives the headings kept, in file order, and forgets them. Roman
  // numerals alone count only when at least two of them were kept.
  std::vector<Heading> take_headings();
  // The last heading in order past the cap, read as text of the last chapter.
  const std::optional<Heading>& last_past_cap() const { return last_past_cap_; }
  // True once the cap is reached: a heading offered then changes only
  // last_past_cap, and only when it is no Roman numeral, is I, or goes on
  // from last_roman, which no longer changes.
  bool full() const { return kept_.size() >= kMaxTextChapters; }
  // The value of the last Roman numeral alone kept (0: none).
  int last_roman() const { return last_roman_; }

 private:
  std::vector<Heading> kept_;              // the headings kept, in file order
  int roman_headings_ = 0;                 // of them, Roman numerals alone
  int last_roman_ = 0;                     // the value of the last of those
  std::optional<Heading> last_past_cap_;   // the last heading in order past the cap
};

}  // namespace books::textbook
