// The Gutenberg marks cut from a text laid out in pieces, as an EPUB's
// documents are.
#include "book/gutenberg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/case_name.h"

namespace books {
namespace {

// `pieces` and `kept` run in parallel: a document that is cut whole stands in `kept` as an empty
// string, so both lists have the same length.
struct KeptCase {
  const char* what;
  std::vector<std::string> pieces;  // the documents' texts, in reading order
  std::vector<std::string> kept;    // what each keeps
};

class GutenbergKeptTest : public ::testing::TestWithParam<KeptCase> {};

TEST_P(GutenbergKeptTest, CutsTheHeaderAndTheFooter) {
  // The views point into the parameter's strings, which outlive the test body; a vector of views
  // picks the overload that finds the marks itself.
  const std::vector<std::string_view> pieces(GetParam().pieces.begin(), GetParam().pieces.end());
  const std::vector<KeptRange> ranges = gutenberg_kept(pieces);
  ASSERT_EQ(ranges.size(), pieces.size());
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Checked before the subtraction below, where a begin past the end would wrap round to a huge
    // unsigned length.
    ASSERT_LE(ranges[i].begin, ranges[i].end);
    kept.emplace_back(pieces[i].substr(ranges[i].begin, ranges[i].end - ranges[i].begin));
  }
  EXPECT_EQ(kept, GetParam().kept);
}

// In the case of an end mark before the start mark, the end mark is at 0, the start mark at 24 and
// its paragraph ends at 51. As 0 lies before 51, the end mark is looked for again from 51, none is
// found, and bytes 51 to 57, "Text.\n", are kept.
const KeptCase kKeptCases[] = {
    {"no marks keep everything", {"Text.\n", "", "More.\n"}, {"Text.\n", "", "More.\n"}},
    {"both marks in one piece",
     {"The Project Gutenberg EBook of X\n\n*** START OF THIS PROJECT GUTENBERG EBOOK X ***\n\n"
      "Chapter.\n\n*** END OF THIS PROJECT GUTENBERG EBOOK X ***\n\nLicence.\n"},
     {"Chapter.\n\n"}},
    {"marks in pieces of their own cut the pieces around them",
     {"Header.\n", "  ***  START OF THE PROJECT GUTENBERG EBOOK X  ***\n", "One.\n", "Two.\n",
      "*** END OF THE PROJECT GUTENBERG EBOOK X ***\n", "Licence.\n"},
     {"", "", "One.\n", "Two.\n", "", ""}},
    {"a start mark wrapped over two lines is cut whole",
     {"*** START OF THIS PROJECT GUTENBERG EBOOK A TITLE SO LONG THAT IT\nWRAPS ***\n\nText.\n"},
     {"Text.\n"}},
    {"an end mark without a start mark cuts the footer",
     {"Text.\n\n*** END OF THE PROJECT GUTENBERG EBOOK ***\n", "Licence.\n"}, {"Text.\n\n", ""}},
    {"an end mark before the start mark does not count",
     {"*** END OF nothing yet\n\n*** START OF THE BOOK ***\n\nText.\n"}, {"Text.\n"}},
    {"past the start mark's piece an end mark counts before a second start mark",
     {"*** START OF THE BOOK ***\n\nOne.\n", "*** END OF THE BOOK ***\n\n*** START OF A LICENCE ***\n\nLicence.\n"},
     {"One.\n", ""}},
    {"a mark inside a paragraph is text",
     {"A line\n*** START OF nothing\n\nText.\n"}, {"A line\n*** START OF nothing\n\nText.\n"}},
};

// gtest takes only letters, digits and underscores in a test's name, so the sentence in `what`
// goes through case_name.
INSTANTIATE_TEST_SUITE_P(Pieces, GutenbergKeptTest, ::testing::ValuesIn(kKeptCases),
                         [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

}  // namespace
}  // namespace books
