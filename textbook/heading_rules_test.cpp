// The heading lines of a text file: a heading word and a number, maybe a
// title; the part headings among them.

#include "textbook/heading_rules.h"

#include <gtest/gtest.h>

namespace books::textbook {
namespace {

// Each row pairs a line with the answers wanted from is_chapter_heading and is_part_heading, and
// one test body puts the line to both, so a new case needs only a new row.
struct HeadingCase {
  const char* line;
  bool heading;  // a chapter heading (of a chapter or of a part)
  // True only where `heading` is too: is_part_heading also needs is_chapter_heading to accept the
  // line.
  bool part;     // a part's heading
};

class HeadingTest : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(HeadingTest, KnowsAHeadingLineAndAPartsHeading) {
  // The line goes into the message because gtest would print this struct as raw bytes.
  EXPECT_EQ(is_chapter_heading(GetParam().line), GetParam().heading) << '"' << GetParam().line << '"';
  EXPECT_EQ(is_part_heading(GetParam().line), GetParam().part) << '"' << GetParam().line << '"';
}

// In "Book two. the end" the number ends at a '.', which accepts the line at once; in "Part one of
// the story." it ends at a blank, so the small 'o' after it makes the line prose. "Chapter
// 1234567" has seven digits where six are allowed.
INSTANTIATE_TEST_SUITE_P(
    Lines, HeadingTest,
    ::testing::Values(HeadingCase{"Chapter 1", true, false}, HeadingCase{"CHAPTER XLII.", true, false},
                      HeadingCase{"   CHAPTER IV   ", true, false}, HeadingCase{"Chapter iv", true, false},
                      HeadingCase{"CHAPTER TWENTY-ONE", true, false}, HeadingCase{"Chapter One: The Start", true, false},
                      HeadingCase{"CHAPTER 12. In Which We Begin", true, false}, HeadingCase{"BOOK II", true, true},
                      HeadingCase{"Part Second", true, true},
                      HeadingCase{"VOLUME 3", true, true}, HeadingCase{"Letter 4", true, false},
                      HeadingCase{"Chapter", false, false}, HeadingCase{"chapter 1", false, false},
                      HeadingCase{"Part of the house was dark.", false, false}, HeadingCase{"Book keeping", false, false},
                      HeadingCase{"Book two. the end", true, true},
                      HeadingCase{"CHAPTERS 1", false, false}, HeadingCase{"Chapter 1234567", false, false},
                      HeadingCase{"Chapter XIVa", false, false}, HeadingCase{"Part one of the story.", false, false},
                      HeadingCase{"Part One", true, true}, HeadingCase{"Chapter 2 In Which We Go On", true, false},
                      HeadingCase{"\tVolume III.  ", true, true}, HeadingCase{"PART\tTWO", true, true},
                      HeadingCase{"part 1", false, false}, HeadingCase{"LETTER 4", true, false}));

}  // namespace
}  // namespace books::textbook
