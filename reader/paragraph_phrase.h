#pragma once
// A phrase as the search of a book made from a file finds it: in the running
// text of a paragraph, where a line end and a run of blanks count as one
// blank, in the text and in the phrase alike, so a phrase is found across the
// line ends that wrapping made. A paragraph is a run of lines that hold more
// than blanks; an empty (or blank-only) line ends it, and so does the
// chapter's end. Letters a-z match either case, every other character only
// itself, as in the search of a book directory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace reader {

class ParagraphPhrase {
 public:
  // Line k of the text from where a match is tried (0: the line it starts
  // in, 1 the next, ...), or nullopt past the chapter's end. A view given
  // stays valid while the match is tried.
  using Lines = std::function<std::optional<std::string_view>(int k)>;

  // `phrase` as the search keeps it (upper-cased); each run of blanks in it
  // becomes one blank.
  explicit ParagraphPhrase(std::string_view phrase);

  // The phrase with its blanks folded; empty when the phrase was.
  const std::string& text() const { return text_; }
  // Every match holds this word whole within one line: the longest run of
  // the phrase's characters between blanks (the first longest). Empty when
  // the phrase holds only blanks.
  std::string_view longest_word() const { return longest_word_; }
  // How many lines before the one holding longest_word() a match may start:
  // the phrase's blanks before that word, each of which may be a line end.
  int lines_before_longest_word() const { return lines_before_longest_; }

  // Columns begin .. begin + 63 of `line` (0-based) where a match may
  // start, as bit (column - begin): where its first word starts for a phrase
  // that opens with a character, the first blank of a run for one that opens
  // with a blank. `after_paragraph_line` tells that the line before belongs
  // to the same paragraph: a line's leading blanks then continue the run its
  // line end began. A line-end start (see match) is never marked.
  std::uint64_t starts(std::string_view line, std::size_t begin, bool after_paragraph_line) const;
  // True when the phrase opens with a blank, which a line end may stand for:
  // such a phrase may also start at a line's end (column = its length).
  bool opens_with_blank() const { return !text_.empty() && text_.front() == ' '; }

  // Whether the phrase matches from `column` (0-based; the line's length
  // stands for its line end) of lines(0): the number of lines after that one
  // holding a part of the match, or -1 when it does not match there. A match
  // starting with a blank must start at the first blank of its run.
  int match(const Lines& lines, std::size_t column, bool after_paragraph_line) const;

 private:
  std::string text_;               // the phrase, each run of blanks one blank
  std::string first_word_;         // text_ up to its first blank
  std::string longest_word_;       // see longest_word()
  int lines_before_longest_ = 0;   // see lines_before_longest_word()
};

// True when `line` holds nothing but blanks: it is no part of a paragraph.
bool is_blank_line(std::string_view line);

}  // namespace reader
