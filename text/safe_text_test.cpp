// Outside text made safe to print: what a terminal would act on is shown
// escaped, everything printable stays as it is.

#include "text/safe_text.h"

#include <gtest/gtest.h>

#include "testkit/case_name.h"

namespace text {
namespace {

// Runs safe_to_print over pairs of input and expected output, and checks that a second pass
// changes nothing. The table covers plain text, control characters and broken UTF-8 with tabs
// escaped. A separate test covers kept tabs.
struct SafeCase {
  const char* name;
  std::string outside;
  std::string shown;
};

class SafeTextTest : public ::testing::TestWithParam<SafeCase> {};

TEST_P(SafeTextTest, EscapesWhatATerminalWouldActOn) {
  const SafeCase& c = GetParam();
  EXPECT_EQ(safe_to_print(c.outside), c.shown);
  // This holds because an escape is printable ASCII and a backslash is not escaped itself.
  EXPECT_EQ(safe_to_print(safe_to_print(c.outside)), c.shown) << "applied twice";
}

// The NUL row passes its length, 9, or the string would end at the NUL. "\x9b" "2J" is split
// because the hex escape would take the 2 as another digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, SafeTextTest,
    ::testing::Values(
        SafeCase{"plain text and backslashes stay", "PART2\\CH1.TXT: a name", "PART2\\CH1.TXT: a name"},
        SafeCase{"printable UTF-8 stays", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x96", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x96"},
        SafeCase{"a title-setting and screen-clearing name", "\x1b]0;X\x07\x1b[2Jzz", "\\e]0;X\\x07\\e[2Jzz"},
        SafeCase{"tab, line ends and NUL", std::string("a\tb\nc\rd\0e", 9), "a\\tb\\nc\\rd\\x00e"},
        SafeCase{"DEL", "x\x7fy", "x\\x7fy"},
        SafeCase{"C1 controls, CSI among them", "\xC2\x9B" "2J \xC2\x85", "\\x9b2J \\x85"},
        SafeCase{"a raw CSI byte is not UTF-8", "\x9b" "2J", "\\x9b2J"},
        SafeCase{"invalid UTF-8 keeps the valid text after it", "\xC3(ok\xE2\x82", "\\xc3(ok\\xe2\\x82"},
        SafeCase{"overlong and surrogate forms", "\xC0\xAF \xED\xA0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"}),
    [](const ::testing::TestParamInfo<SafeCase>& test_case) { return testkit::case_name(test_case.param.name); });

TEST(SafeTextTest, ALineOfABooksTextKeepsItsTabsAndLosesItsEscapes) {
  // Keeping tabs changes nothing else: ESC and the 0x07 byte are still escaped.
  EXPECT_EQ(safe_to_print("Name\tPrice\x1b[2J\x07", Tab::kKept), "Name\tPrice\\e[2J\\x07");
}

}  // namespace
}  // namespace text
