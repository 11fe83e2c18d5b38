// The PC text of characters the code page lacks: composed forms, base
// letters, and marks.

#include "console/pc_text.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

std::string pc(char32_t code_point) {
  const PcText t = pc_text_for(code_point);
  return std::string(t.bytes, t.size);
}

struct PcCase {
  char32_t code_point;
  std::string expected;
};

class PcTextTest : public ::testing::TestWithParam<PcCase> {};

TEST_P(PcTextTest, ShowsTheCharacterAsThePcCan) {
  EXPECT_EQ(pc(GetParam().code_point), GetParam().expected) << "U+" << std::hex << static_cast<std::uint32_t>(GetParam().code_point);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, PcTextTest,
    ::testing::Values(PcCase{U'\u00E9', "\x82"},    // é: the set has it
                      PcCase{U'\u212B', "\x8F"},    // ANGSTROM SIGN composes to Å
                      PcCase{U'\u0159', "r"},       // ř: base letter
                      PcCase{U'\u00E3', "a"},       // ã
                      PcCase{U'\u1EBD', "e"},       // ẽ
                      PcCase{U'\u01D5', "\x9A"},    // Ǖ: Ü with a macron keeps the Ü the set has
                      PcCase{U'\uFF21', "A"},       // full-width A
                      PcCase{U'\uFB01', "?"},       // ﬁ: two letters, no one base
                      PcCase{U'\u0301', ""},        // a combining acute alone
                      PcCase{U'\u4E00', "?"}));     // no PC form at all

TEST(ComposeTest, ALetterAndAMarkMakeOneCharacterWhereUnicodeHasIt) {
  EXPECT_EQ(static_cast<std::uint32_t>(compose(U'e', U'\u0301')), 0xE9u);
  EXPECT_EQ(static_cast<std::uint32_t>(compose(U'r', U'\u030C')), 0x159u);
  EXPECT_EQ(static_cast<std::uint32_t>(compose(U'q', U'\u0301')), 0u);
  EXPECT_TRUE(is_combining_mark(U'\u0301'));
  EXPECT_FALSE(is_combining_mark(U'e'));
}

}  // namespace
}  // namespace console
