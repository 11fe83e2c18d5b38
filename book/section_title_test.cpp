// An entry's title when its label shows nothing on the screen: named by its
// place, and only then.

#include "book/section_title.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/case_name.h"

namespace books {
namespace {

struct TitleCase {
  std::string what;
  std::string label;
  std::string title;  // as the entry, third of its level, shows it
};

class SectionTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(SectionTitleTest, ALabelThatShowsNothingIsNamedByItsPlace) {
  const TitleCase& c = GetParam();
  EXPECT_EQ(section_title(c.label, 3), c.title) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, SectionTitleTest,
    ::testing::Values(TitleCase{"empty", "", "Section 3"}, TitleCase{"blanks", " \t ", "Section 3"},
                      TitleCase{"a zero-width space", "\xE2\x80\x8B", "Section 3"},
                      TitleCase{"a byte-order mark", "\xEF\xBB\xBF", "Section 3"},
                      TitleCase{"a combining acute accent alone", "\xCC\x81", "Section 3"},
                      TitleCase{"no-break spaces", "\xC2\xA0\xC2\xA0", "Section 3"},
                      TitleCase{"a word after a zero-width space", "\xE2\x80\x8B" "Beta", "\xE2\x80\x8B" "Beta"},
                      TitleCase{"a letter with its accent", "e\xCC\x81", "e\xCC\x81"},
                      TitleCase{"a word", "Gamma", "Gamma"},
                      TitleCase{"a label too long for the menu", std::string(50, 'x'), std::string(35, 'x')}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

}  // namespace
}  // namespace books
