// The menu of a book made from a file: the title box and the grouping of
// many chapters into twenty entries.

#include "book/menu_layout.h"
#include "charset/columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace books {
namespace {

using Box = std::array<std::string, kTitleBoxLines>;

// `expected` holds all five lines, the empty ones too, so a case fixes where the block stands as
// well as its text. `name` becomes part of the test's name and must be unique, without blanks.
struct BoxCase {
  const char* name;
  std::string title;
  std::string author;
  Box expected;
};

// gtest finds this by the argument's namespace and prints a failing case by its name.
std::ostream& operator<<(std::ostream& out, const BoxCase& c) { return out << c.name; }

class TitleBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TitleBoxTest, LaysOutTheTitleOverTheAuthor) {
  EXPECT_EQ(title_box(GetParam().title, GetParam().author), GetParam().expected);
}

// The block starts at line (5 - lines) / 2, rounded down: "Emma", a blank and the author are three
// lines and start at index 1, while the two lines of the 40 W's also start at 1 and leave the
// spare line below. Three title lines, a blank and the author fill the box exactly.
INSTANTIATE_TEST_SUITE_P(
    Books, TitleBoxTest,
    ::testing::Values(
        BoxCase{"ShortTitleAndAuthor", "Emma", "Jane Austen", {"", "Emma", "", "by Jane Austen", ""}},
        BoxCase{"NoAuthor", "Emma", "", {"", "", "Emma", "", ""}},
        BoxCase{"NoTitle", "", "Jane Austen", {"", "", "by Jane Austen", "", ""}},
        BoxCase{"LongTitleCutAtWords", "The Life and Opinions of Tristram Shandy, Gentleman", "Laurence Sterne",
                {"The Life and Opinions of Tristram", "Shandy, Gentleman", "", "by Laurence Sterne", ""}},
        BoxCase{"AtMostThreeTitleLines",
                "One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
                "sixteen seventeen eighteen nineteen twenty",
                "A",
                {"One two three four five six seven", "eight nine ten eleven twelve",
                 "thirteen fourteen fifteen sixteen", "", "by A"}},
        BoxCase{"AWordLongerThanALineIsCut", std::string(40, 'W'), "",
                {"", std::string(34, 'W'), std::string(6, 'W'), "", ""}},
        BoxCase{"LineEndsInTheTitleAreBlanks", "Two\nLines", "", {"", "", "Two Lines", "", ""}},
        BoxCase{"ColumnsAreCountedNotBytes", "Les Misérables de la Révolution française", "",
                {"", "Les Misérables de la Révolution", "française", "", ""}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Numbered from 1, so the title at index 60 is "Chapter 61".
std::vector<std::string> chapters(int n) {
  std::vector<std::string> titles;
  for (int i = 1; i <= n; ++i) titles.push_back("Chapter " + std::to_string(i));
  return titles;
}

// `per_entry` is the size of each entry but the last, which holds whatever chapters remain.
struct GroupCase {
  int chapters;
  std::size_t entries;
  std::size_t per_entry;
  std::string last_title;
};

class GroupingTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupingTest, EveryChapterIsInOneEntryOfEqualSize) {
  const GroupCase& c = GetParam();
  const std::vector<MenuEntry> entries = menu_entries(chapters(c.chapters));
  ASSERT_EQ(entries.size(), c.entries);
  // The first chapter not yet covered: each entry must start there, which rules out gaps and
  // overlaps, and after the loop it must equal the chapter count.
  std::size_t next = 0;
  for (const MenuEntry& entry : entries) {
    EXPECT_EQ(entry.first, next);
    if (&entry != &entries.back()) {
      EXPECT_EQ(entry.last - entry.first + 1, c.per_entry);
    }
    next = entry.last + 1;
  }
  EXPECT_EQ(next, static_cast<std::size_t>(c.chapters));
  EXPECT_EQ(entries.back().title, c.last_title);
}

// The sizes expected are the chapter count over 20, rounded up: 61 chapters go by 4, so 15 entries
// hold 60 and the sixteenth holds chapter 61 alone, titled without a dash. With 401 by 21, 19
// entries hold 399 and the last holds two.
INSTANTIATE_TEST_SUITE_P(Counts, GroupingTest,
                         ::testing::Values(GroupCase{1, 1, 1, "Chapter 1"}, GroupCase{20, 20, 1, "Chapter 20"},
                                           GroupCase{21, 11, 2, "Chapter 21"},
                                           GroupCase{61, 16, 4, "Chapter 61"},
                                           GroupCase{400, 20, 20, "Chapter 381 - Chapter 400"},
                                           GroupCase{401, 20, 21, "Chapter 400 - Chapter 401"}));

TEST(GroupingTest, AGroupIsTitledByItsFirstAndLastChapter) {
  EXPECT_EQ(menu_entries(chapters(61))[0].title, "Chapter 1 - Chapter 4");
}

TEST(GroupingTest, TitlesAreCutToFitTheRightHalfKeepingBothEnds) {
  std::vector<std::string> titles(40, "CHAPTER XXXVIII. In Which Much Happens At Once");
  titles[1] = "CHAPTER II. The Second";
  const std::vector<MenuEntry> entries = menu_entries(titles);
  // The 40 titles pair up into 20 entries, so this one joins the first two. Each end gets (35 - 3)
  // / 2 = 16 columns: "CHAPTER XXXVIII." fills them, and "CHAPTER II. The " loses its trailing
  // blank.
  EXPECT_EQ(entries[0].title, "CHAPTER XXXVIII. - CHAPTER II. The");
  for (const MenuEntry& entry : entries) EXPECT_LE(charset::pc_columns(entry.title), kEntryColumns) << entry.title;
  // A chapter alone in its entry has all 35 columns, and the cut may fall inside a word.
  EXPECT_EQ(menu_entries({titles[0]})[0].title, "CHAPTER XXXVIII. In Which Much Happ");
}

TEST(GroupingTest, AnEmptyTitleStillMakesAnEntry) {
  // The title of blanks counts as empty too, and the name put in its place numbers chapters from
  // 1.
  EXPECT_EQ(menu_entries({"", "  "})[1].title, "Chapter 2");
}

}  // namespace
}  // namespace books
