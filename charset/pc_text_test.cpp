// The PC text of characters the code page lacks: composed forms, base
// letters, and marks.

#include "charset/pc_text.h"

#include <gtest/gtest.h>

#include <string>

namespace charset {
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
                      PcCase{U'\uFB01', "fi"},      // ﬁ: two letters, no one base: transliterated
                      PcCase{U'\u0301', ""},        // a combining acute alone
                      PcCase{U'\u0153', "oe"},      // œ
                      PcCase{U'\u0152', "OE"},      // Œ
                      PcCase{U'\u00F8', "o"},       // ø
                      PcCase{U'\u00DF', "\xE1"},    // ß: the set has it
                      PcCase{U'\u20AC', "EUR"},     // €
                      PcCase{U'\u00A9', "(C)"},     // ©
                      PcCase{U'\u00AE', "(R)"},     // ®
                      PcCase{U'\u2122', "TM"},      // ™
                      PcCase{U'\u0416', "ZH"},      // Ж
                      PcCase{U'\u0449', "shch"},    // щ
                      PcCase{U'\u044F', "ya"},      // я
                      PcCase{U'\u0435', "e"},       // е, as inside a word
                      PcCase{U'\u044D', "e"},       // э
                      PcCase{U'\u03A3', "S"},       // Σ: the set has a glyph, but a Greek word reads in Latin
                      PcCase{U'\u03B8', "th"},      // θ
                      PcCase{U'\u03AC', "a"},       // ά
                      PcCase{U'\u00B5', "\xE6"},    // µ, the micro sign, is no Greek letter: the set has it
                      PcCase{U'\u05D0', "'"},       // א: other alphabets to Latin too
                      PcCase{U'\u4E00', "?"},       // a Chinese character: no reading from it alone
                      PcCase{U'\U0001F600', "?"}));  // an emoji: nothing fits

// The format characters that steer text or join it take no place on the
// screen, and the characters beside them keep theirs.
class InvisibleTest : public ::testing::TestWithParam<char32_t> {};

TEST_P(InvisibleTest, AFormatCharacterShowsNothing) {
  const char32_t cp = GetParam();
  EXPECT_EQ(pc(cp), "") << "U+" << std::hex << static_cast<std::uint32_t>(cp);
}

INSTANTIATE_TEST_SUITE_P(
    FormatCharacters, InvisibleTest,
    ::testing::Values(U'\u00AD',                                   // soft hyphen
                      U'\u061C',                                   // Arabic letter mark
                      U'\u200B', U'\u200C', U'\u200D',             // zero-width space, non-joiner, joiner
                      U'\u200E', U'\u200F',                        // left-to-right and right-to-left marks
                      U'\u2028', U'\u2029',                        // line and paragraph separators
                      U'\u202A', U'\u202B', U'\u202C', U'\u202D', U'\u202E',  // embeddings, overrides, their end
                      U'\u2060', U'\u2061', U'\u2064',             // word joiner, invisible operators
                      U'\u2066', U'\u2067', U'\u2068', U'\u2069',  // isolates and their end
                      U'\uFEFF'));                                  // byte-order mark

// The characters just outside those ranges still show.
INSTANTIATE_TEST_SUITE_P(
    Neighbours, PcTextTest,
    ::testing::Values(PcCase{U'\u200A', " "},    // hair space: a blank
                      PcCase{U'\u2027', "?"},    // hyphenation point: no PC glyph
                      PcCase{U'\u202F', " "},    // narrow no-break space: a blank
                      PcCase{U'\u2065', "?"},    // unassigned between the operators and the isolates
                      PcCase{U'\u206A', "?"},    // a deprecated format character past the isolates
                      PcCase{U'\u05E9', "s"}));   // ש, a Hebrew letter beside its marks

TEST(ComposeTest, ALetterAndAMarkMakeOneCharacterWhereUnicodeHasIt) {
  EXPECT_EQ(static_cast<std::uint32_t>(compose(U'e', U'\u0301')), 0xE9u);
  EXPECT_EQ(static_cast<std::uint32_t>(compose(U'r', U'\u030C')), 0x159u);
  EXPECT_EQ(static_cast<std::uint32_t>(compose(U'q', U'\u0301')), 0u);
  EXPECT_TRUE(is_combining_mark(U'\u0301'));
  EXPECT_FALSE(is_combining_mark(U'e'));
}

}  // namespace
}  // namespace charset
