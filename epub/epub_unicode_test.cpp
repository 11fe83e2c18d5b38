/*
 * Runs one table of texts through composed_text and checks that needs_composing asks for the call
 * wherever the text would change.
 */
#include "epub/epub_unicode.h"

#include <gtest/gtest.h>

namespace books::epub {
namespace {

struct ComposeCase {
  const char* text;
  const char* composed;
};

class ComposedTextTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposedTextTest, GivesTheComposedFormWithoutSoftHyphens) {
  EXPECT_EQ(composed_text(GetParam().text), GetParam().composed) << GetParam().text;
}

TEST_P(ComposedTextTest, TextThatWouldChangeNeedsComposing) {
  // Only this direction is checked: a needless true costs one call, while a false here would leave
  // text uncomposed. Wrapping one side in std::string compares contents, not pointers.
  if (std::string(GetParam().text) != GetParam().composed) {
    EXPECT_TRUE(needs_composing(GetParam().text)) << GetParam().text;
  }
}

TEST(NeedsComposing, ComposedTextWithTypographicPunctuationNeedsNone) {
  EXPECT_FALSE(needs_composing("plain text"));
  // The quotes and dash lie within U+2002 to U+206F and U+00E9 is below U+0300, so the scan
  // accepts them all.
  EXPECT_FALSE(needs_composing("\u201ccomposed\u201d caf\u00e9 \u2014 don\u2019t"));
}

// The soft hyphen row is plain ASCII once stripped, so it returns before utf8proc is called.
INSTANTIATE_TEST_SUITE_P(
    Texts, ComposedTextTest,
    ::testing::Values(ComposeCase{"plain text", "plain text"},
                      ComposeCase{"e\u0301te\u0301", "\u00e9t\u00e9"},
                      ComposeCase{"\u201cQuoted\u201d \u2014 e\u0301", "\u201cQuoted\u201d \u2014 \u00e9"},
                      ComposeCase{"\u201cn\u0303\u201d", "\u201c\u00f1\u201d"},
                      ComposeCase{"\u2000", "\u2002"},  // a singleton NFC replaces
                      ComposeCase{"\u212b", "\u00c5"},  // the Angstrom sign
                      ComposeCase{"hy\u00adphen\u00ad", "hyphen"},
                      ComposeCase{"r\u030c", "\u0159"},
                      ComposeCase{"bad \xff byte", "bad \xff byte"}));

}  // namespace
}  // namespace books::epub
