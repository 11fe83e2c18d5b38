#include "charset/pc_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace charset {
namespace {

struct Case {
  const char* name;
  std::string pc_text;
  std::string utf8;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class PcUtf8Test : public ::testing::TestWithParam<Case> {};

TEST_P(PcUtf8Test, EncodesEachByte) {
  EXPECT_EQ(utf8_of_pc_text(GetParam().pc_text), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, PcUtf8Test,
    ::testing::Values(
        Case{"Empty", "", ""},
        Case{"AsciiUnchanged", "Plain text, 1-2-3!", "Plain text, 1-2-3!"},
        // Control bytes go out as they are, not as the glyphs the screen shows.
        Case{"ControlBytesUnchanged", std::string("\x01\x09\x1A\x7F", 4), std::string("\x01\x09\x1A\x7F", 4)},
        Case{"TwoByteGlyphs", "\x82\xA0\xE1", "\xC3\xA9\xC3\xA1\xC3\x9F"},            // e-acute, a-acute, sharp s
        Case{"ThreeByteGlyphs", "\xC9\xCD\xBB\xDB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x96\x88"},
        Case{"FirstAndLastHighBytes", "\x80\xFF", "\xC3\x87\xC2\xA0"},               // C-cedilla, no-break space
        Case{"Mixed", "na\x8Bve \xC4", "na\xC3\xAFve \xE2\x94\x80"}),
    [](const ::testing::TestParamInfo<Case>& test_case) { return std::string(test_case.param.name); });

TEST(PcUtf8, AppendsToWhatIsThere) {
  std::string out = "job: ";
  append_utf8_of_pc_text(out, "\x9B" "5");
  EXPECT_EQ(out, "job: \xC2\xA2" "5");  // the cent sign, then the digit
}

}  // namespace
}  // namespace charset
