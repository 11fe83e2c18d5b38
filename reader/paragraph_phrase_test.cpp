// A phrase found in the running text of a paragraph: every column of every
// line is tried, and the columns the scan's candidate test marks must
// include each one where a match starts.

#include "reader/paragraph_phrase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/case_name.h"

namespace reader {
namespace {

struct Found {
  int line;         // 0-based line the match starts in
  std::size_t column;  // 0-based; the line's length for its line end
  int last;         // the last line holding a part of it
  friend bool operator==(const Found&, const Found&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << "(line " << f.line << ", column " << f.column << ", to line " << f.last << ")";
  }
};

// `found` must be listed by line and then by column, the order the scan finds matches in, because
// the vectors are compared element by element.
struct PhraseCase {
  std::string what;
  std::vector<std::string> lines;
  // match() upper-cases only the text's characters, so a lower-case letter here would match
  // nothing.
  std::string phrase;  // as the search keeps it: upper-cased
  std::vector<Found> found;
};

class ParagraphPhraseTest : public ::testing::TestWithParam<PhraseCase> {
 protected:
  // The first line has nothing before it, so its leading blanks open a run of their own, as they
  // do after a blank line.
  bool after_paragraph_line(int i) const {
    return i > 0 && !is_blank_line(GetParam().lines[static_cast<std::size_t>(i - 1)]);
  }
  // Line numbers given to the result count from line i, as match() asks for them. The views point
  // into the parameter's own strings, which outlive the match.
  ParagraphPhrase::Lines lines_from(int i) const {
    return [this, i](int k) -> std::optional<std::string_view> {
      const auto& lines = GetParam().lines;
      if (i + k >= static_cast<int>(lines.size())) return std::nullopt;
      return std::string_view(lines[static_cast<std::size_t>(i + k)]);
    };
  }
};

TEST_P(ParagraphPhraseTest, MatchesWhereTheFoldedTextHoldsThePhrase) {
  const PhraseCase& c = GetParam();
  const ParagraphPhrase phrase(c.phrase);
  std::vector<Found> found;
  for (int i = 0; i < static_cast<int>(c.lines.size()); ++i) {
    // The bound is <= so that the line end is tried too: " THE" starts at column 10 of "the
    // other", which is that line's length.
    for (std::size_t column = 0; column <= c.lines[static_cast<std::size_t>(i)].size(); ++column) {
      const int more = phrase.match(lines_from(i), column, after_paragraph_line(i));
      // match() counts lines from the one it started in, so 0 is a match within one line and i is
      // added to get the line's own number.
      if (more >= 0) found.push_back({i, column, i + more});
    }
  }
  EXPECT_EQ(found, c.found);
}

TEST_P(ParagraphPhraseTest, TheCandidateColumnsHoldEveryMatch) {
  const PhraseCase& c = GetParam();
  const ParagraphPhrase phrase(c.phrase);
  // The starts come from the table and not from match(), so this test does not depend on the one
  // above.
  for (const Found& f : c.found) {
    const std::string& line = c.lines[static_cast<std::size_t>(f.line)];
    if (f.column == line.size()) {
      EXPECT_TRUE(phrase.opens_with_blank()) << f << ": only a phrase opening with a blank starts at a line end";
      continue;
    }
    // Rounds down to a block of 64 columns, the width of the mask: column 70 would give begin 64
    // and bit 6. The lines below are all shorter than 64, so begin is 0 here.
    const std::size_t begin = f.column - f.column % 64;
    const std::uint64_t starts = phrase.starts(line, begin, after_paragraph_line(f.line));
    // Extra candidates are allowed: for " THE", column 3 of "the  other" is marked though no match
    // starts there. Only a match left unmarked fails.
    EXPECT_TRUE(starts >> (f.column - begin) & 1) << f << " is not a candidate";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParagraphPhraseTest,
    ::testing::Values(
        PhraseCase{"across a line end", {"It is a truth universally", "acknowledged, that a single"},
                   "UNIVERSALLY ACKNOWLEDGED", {{0, 14, 1}}},
        PhraseCase{"runs of blanks in the text and at a line start", {"a single   man", "   in possession"},
                   "SINGLE MAN IN", {{0, 2, 1}}},
        PhraseCase{"a run of blanks in the phrase", {"a truth universally"}, "TRUTH    UNIVERSALLY", {{0, 2, 0}}},
        PhraseCase{"tabs are blanks", {"single\tman"}, "SINGLE MAN", {{0, 0, 0}}},
        PhraseCase{"an empty line ends the paragraph", {"good fortune", "", "must be"}, "FORTUNE MUST", {}},
        PhraseCase{"a line of blanks ends it too", {"good fortune", "   ", "must be"}, "FORTUNE MUST", {}},
        PhraseCase{"the chapter's end ends it", {"good fortune"}, "FORTUNE MUST", {}},
        PhraseCase{"a word is never split at a line end", {"univer", "sally"}, "UNIVERSALLY", {}},
        PhraseCase{"a phrase over many short lines", {"a", "b", "c", "d"}, "A B C D", {{0, 0, 3}}},
        PhraseCase{"letters a-z in either case", {"Caf\x82 NOIR caf\x82 noir"}, "CAF\x82 NOIR", {{0, 0, 0}, {0, 10, 0}}},
        PhraseCase{"other letters exactly", {"Caf\x90 noir"}, "CAF\x82 NOIR", {}},
        PhraseCase{"overlapping matches each start", {"aaa"}, "AA", {{0, 0, 0}, {0, 1, 0}}},
        PhraseCase{"an opening blank at a run's first blank or at a line end", {"the  other", "then"}, " THE",
                   {{0, 10, 1}}},
        PhraseCase{"an opening blank inside a line", {"a  the"}, " THE", {{0, 1, 0}}},
        PhraseCase{"a closing blank takes one blank or the line end", {"single man", "single", "man"}, "SINGLE ",
                   {{0, 0, 0}, {1, 0, 1}}},
        PhraseCase{"blanks alone", {"a  b"}, " ", {{0, 1, 0}}},
        PhraseCase{"an empty phrase matches nothing", {"a b"}, "", {}}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

TEST(ParagraphPhraseWords, TheLongestWordAndTheLineEndsThatMayComeBeforeIt) {
  const ParagraphPhrase phrase("  A MAN IN  POSSESSION OF");
  EXPECT_EQ(phrase.text(), " A MAN IN POSSESSION OF");
  EXPECT_EQ(phrase.longest_word(), "POSSESSION");
  // The opening run folds to one blank, and one more follows each of A, MAN and IN.
  EXPECT_EQ(phrase.lines_before_longest_word(), 4);
  EXPECT_EQ(ParagraphPhrase("   ").longest_word(), "");
  EXPECT_EQ(ParagraphPhrase("ONE").lines_before_longest_word(), 0);
}

}  // namespace
}  // namespace reader
