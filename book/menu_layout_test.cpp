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

struct BoxCase {
  const char* name;
  std::string title;
  std::string author;
  Box expected;
};

std::ostream& operator<<(std::ostream& out, const BoxCase& c) { return out << c.name; }

class TitleBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TitleBoxTest, LaysOutTheTitleOverTheAuthor) {
  EXPECT_EQ(title_box(GetParam().title, GetParam().author), GetParam().expected);
}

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

TEST(EntryTitles, AGroupKeepsBothEndsAndEveryTitleFitsTheRightHalf) {
  const std::string long_title = "CHAPTER XXXVIII. In Which Much Happens At Once";
  EXPECT_EQ(group_title("Chapter 1", "Chapter 4"), "Chapter 1 - Chapter 4");
  EXPECT_EQ(group_title(long_title, "CHAPTER II. The Second"), "CHAPTER XXXVIII. - CHAPTER II. The");
  EXPECT_EQ(menu_title(long_title), "CHAPTER XXXVIII. In Which Much Happ");
  for (const std::string& title : {group_title(long_title, long_title), menu_title(long_title)})
    EXPECT_LE(charset::pc_columns(title), kEntryColumns) << title;
}

}  // namespace
}  // namespace books
