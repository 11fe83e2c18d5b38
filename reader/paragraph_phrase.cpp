// The search's phrase as read across the line ends of a paragraph
// (paragraph_phrase.h).

#include "reader/paragraph_phrase.h"

#include <algorithm>

#include "menumake/menumake.h"
#include "text/blanks.h"
#include "text/candidate_scan.h"

namespace reader {

bool is_blank_line(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return text::is_blank(c); });
}

ParagraphPhrase::ParagraphPhrase(std::string_view phrase) {
  for (char c : phrase) {
    if (!text::is_blank(c)) {
      text_ += c;
    } else if (text_.empty() || text_.back() != ' ') {
      text_ += ' ';
    }
  }
  first_word_ = text_.substr(0, text_.find(' '));
  int blanks = 0;
  std::size_t word_start = 0;
  for (std::size_t i = 0; i <= text_.size(); ++i) {
    if (i < text_.size() && text_[i] != ' ') continue;
    if (i - word_start > longest_word_.size()) {
      longest_word_ = text_.substr(word_start, i - word_start);
      lines_before_longest_ = blanks;
    }
    ++blanks;
    word_start = i + 1;
  }
}

std::uint64_t ParagraphPhrase::starts(std::string_view line, std::size_t begin, bool after_paragraph_line) const {
  if (text_.empty() || begin >= line.size()) return 0;
  if (!opens_with_blank()) return text::phrase_starts(line, begin, first_word_);
  // The line's leading blanks continue the previous line's end when both
  // lines belong to one paragraph.
  const bool run_open = after_paragraph_line && !is_blank_line(line);
  std::uint64_t bits = 0;
  const std::size_t end = std::min(line.size(), begin + 64);
  for (std::size_t c = begin; c < end; ++c) {
    const bool run_start = c > 0 ? !text::is_blank(line[c - 1]) : !run_open;
    if (text::is_blank(line[c]) && run_start) bits |= std::uint64_t{1} << (c - begin);
  }
  return bits;
}

int ParagraphPhrase::match(const Lines& lines, std::size_t column, bool after_paragraph_line) const {
  std::optional<std::string_view> line = lines(0);
  if (text_.empty() || !line || column > line->size()) return -1;
  if (opens_with_blank()) {
    if (column > 0 && text::is_blank((*line)[column - 1])) return -1;
    if (column == 0 && after_paragraph_line && !is_blank_line(*line)) return -1;
  }
  int k = 0;     // the line being matched, counted from lines(0)
  int last = 0;  // the last line a matched character stands in
  std::size_t col = column;
  // The line after line k when its line end counts as a blank: both lines
  // belong to one paragraph.
  const auto following = [&]() -> std::optional<std::string_view> {
    if (is_blank_line(*line)) return std::nullopt;
    std::optional<std::string_view> next = lines(k + 1);
    if (!next || is_blank_line(*next)) return std::nullopt;
    return next;
  };
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] != ' ') {
      if (col >= line->size() ||
          menumake::upcase(static_cast<std::uint8_t>((*line)[col])) != static_cast<std::uint8_t>(text_[i]))
        return -1;
      ++col;
      last = k;
      continue;
    }
    // One blank of the phrase takes the whole run of blanks and line ends
    // before the next character; a closing one takes a single blank.
    const bool closing = i + 1 == text_.size();
    bool took = false;
    for (;;) {
      if (col < line->size() && text::is_blank((*line)[col])) {
        ++col;
        last = k;
        took = true;
        if (closing) break;
        continue;
      }
      if (col != line->size()) break;
      std::optional<std::string_view> next = following();
      if (!next) break;
      took = true;
      if (closing) break;
      line = next;
      ++k;
      col = 0;
    }
    if (!took) return -1;
  }
  return last;
}

}  // namespace reader
