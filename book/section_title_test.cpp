// An entry's title when its label shows nothing on the screen: named by its
// place, and only then.

#include "book/section_title.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/case_name.h"

namespace books {
namespace {

// One row of the table below: section_title gets the label, and its result must equal the title
// byte for byte.
struct TitleCase {
  // Shown when the check fails and turned by testkit::case_name into the test's name, so no two
  // rows may yield the same one.
  std::string what;
  std::string label;
  std::string title;  // as the entry, third of its level, shows it
};

class SectionTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(SectionTitleTest, ALabelThatShowsNothingIsNamedByItsPlace) {
  const TitleCase& c = GetParam();
  // The place 3 is where the rows' "Section 3" comes from, so the two must change together; a
  // label that shows something ignores it.
  EXPECT_EQ(section_title(c.label, 3), c.title) << c.what;
}

// Invisible characters are not stripped from a label that shows something: the zero-width space
// before Beta stays in the title. That literal is in two pieces because a hex escape takes in
// every hex digit after it, here the B and e of Beta. In the last row menu_title cuts 50 letters
// to 35.
INSTANTIATE_TEST_SUITE_P(
    Labels, SectionTitleTest,
    ::testing::Values(TitleCase{"empty", "", "Section 3"}, TitleCase{"blanks", " \t ", "Section 3"},
                      TitleCase{"a zero-width space", "\xE2\x80\x8B", "Section 3"},
                      TitleCase{"a byte-order mark", "\xEF\xBB\xBF", "Section 3"},
                      TitleCase{"a combining acute accent alone", "\xCC\x81", "Section 3"},
                      TitleCase{"no-break spaces", "\xC2\xA0\xC2\xA0", "Section 3"},
                      TitleCase{"direction marks", "\xE2\x80\x8F\xE2\x80\x8E", "Section 3"},
                      TitleCase{"an isolate and its end", "\xE2\x81\xA7\xE2\x81\xA9", "Section 3"},
                      TitleCase{"an embedding, an override and their end", "\xE2\x80\xAB\xE2\x80\xAE\xE2\x80\xAC", "Section 3"},
                      TitleCase{"a line separator", "\xE2\x80\xA8", "Section 3"},
                      TitleCase{"an Arabic letter mark and blanks", "\xD8\x9C \xD8\x9C", "Section 3"},
                      TitleCase{"a Hebrew word after a right-to-left mark", "\xE2\x80\x8F\xD7\xA9", "\xE2\x80\x8F\xD7\xA9"},
                      TitleCase{"a word after a zero-width space", "\xE2\x80\x8B" "Beta", "\xE2\x80\x8B" "Beta"},
                      TitleCase{"a letter with its accent", "e\xCC\x81", "e\xCC\x81"},
                      TitleCase{"a word", "Gamma", "Gamma"},
                      TitleCase{"a label too long for the menu", std::string(50, 'x'), std::string(35, 'x')}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

}  // namespace
}  // namespace books
