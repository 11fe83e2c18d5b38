// The chapter headings kept of those a text file's scan offers: Roman
// numerals only in order, and no more than the cap.

#include "textbook/heading_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace books::textbook {
namespace {

std::vector<std::string> lines(HeadingList list) {
  std::vector<std::string> out;
  for (const Heading& h : list.take_headings()) out.push_back(h.line);
  return out;
}

Heading numeral(const char* line, int value) { return {0, line, value}; }

TEST(HeadingListTest, RomanNumeralsCountInOrderAndWhenThereAreTwo) {
  HeadingList list;
  for (const Heading& h : {numeral("I.", 1), numeral("V.", 5), numeral("II.", 2), Heading{0, "CHAPTER 3"},
                           numeral("IV.", 4), numeral("III.", 3), numeral("I.", 1)})
    list.offer(h);
  // V and IV do not go on from the numeral before them; I starts again.
  EXPECT_EQ(lines(list), (std::vector<std::string>{"I.", "II.", "CHAPTER 3", "III.", "I."}));

  HeadingList one;
  one.offer({0, "CHAPTER 1"});
  one.offer(numeral("I.", 1));
  EXPECT_EQ(lines(one), std::vector<std::string>{"CHAPTER 1"}) << "a Roman numeral alone is text";
}

TEST(HeadingListTest, PastTheCapOnlyTheLastInOrderIsRemembered) {
  HeadingList list;
  for (std::size_t i = 0; i < kMaxTextChapters; ++i) list.offer({i, "Chapter " + std::to_string(i)});
  EXPECT_FALSE(list.last_past_cap());
  list.offer({1, "Chapter past"});
  list.offer(numeral("VII", 7));  // out of order: text
  ASSERT_TRUE(list.last_past_cap());
  EXPECT_EQ(list.last_past_cap()->line, "Chapter past");
  EXPECT_EQ(HeadingList(list).take_headings().size(), kMaxTextChapters);
  // The text proper starts after a licence header: what was offered
  // before, past the cap too, is forgotten.
  list.clear();
  list.offer({2, "Chapter 1"});
  EXPECT_EQ(lines(list), std::vector<std::string>{"Chapter 1"});
  EXPECT_FALSE(list.last_past_cap());
}

}  // namespace
}  // namespace books::textbook
