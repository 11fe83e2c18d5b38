// Where a text file may be cut into segments scanned apart, and the cuts
// chosen in a file.

#include "textbook/text_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/case_name.h"

namespace books::textbook {
namespace {

struct CutCase {
  // Both the printed form and the test's name come from this label, and GoogleTest needs test
  // names to be unique within a suite, so no two cases may share one.
  std::string what;
  std::string text;  // the place looked at is marked by '|'
  CutKind kind;
};

std::ostream& operator<<(std::ostream& out, const CutCase& c) { return out << c.what; }

class CutAtTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutAtTest, KnowsAPlaceToCut) {
  std::string text = GetParam().text;
  // Erasing the marker moves the byte after it to index `at`, the place cut_at is asked about. A
  // text without a marker would make `at` npos, and erase would throw.
  const std::size_t at = text.find('|');
  text.erase(at, 1);
  EXPECT_EQ(cut_at(text, at), GetParam().kind) << ::testing::PrintToString(GetParam().text);
}

constexpr CutKind kText = CutKind::kAfterText;
constexpr CutKind kEmpty = CutKind::kAfterEmpty;
constexpr CutKind kNone = CutKind::kNone;

// The shortest cases guard the index arithmetic: "\n|Two" gives `at` 1, below the minimum of 2,
// and "\r\n|Two" gives 2 but has no byte before its CR. The kEmpty cases with " ==" and "*" show
// that the byte after an empty line is not checked.
INSTANTIATE_TEST_SUITE_P(
    Places, CutAtTest,
    ::testing::Values(CutCase{"text after text", "one.\n|Two", kText}, CutCase{"after a CR LF", "one.\r\n|two", kText},
                      CutCase{"a digit", "one\n|2", kText}, CutCase{"not after an LF", "one.\r|Two", kNone},
                      CutCase{"inside a line", "one.\nT|wo", kNone},
                      CutCase{"after a line of blanks", "one.\n  \n|Two", kNone},
                      CutCase{"after a line ending in a blank", "one. \n|Two", kNone},
                      CutCase{"after a line ending in a tab", "one.\t\r\n|Two", kNone},
                      CutCase{"after a Ctrl-Z", "one.\x1A\n|Two", kNone},
                      CutCase{"text before a blank", "one.\n| Two", kNone},
                      CutCase{"text before an underline", "one.\n|=====", kNone},
                      CutCase{"text before a licence mark", "one.\n|*** END", kNone},
                      CutCase{"text before an accent", "one.\n|\xC3\x89t\xC3\xA9", kNone},
                      CutCase{"after an empty line", "one.\n\n|Two", kEmpty},
                      CutCase{"after an empty line, before anything", "one.\n\n| ==", kEmpty},
                      CutCase{"after an empty CR LF line", "one.\r\n\r\n|*", kEmpty},
                      CutCase{"after a lone CR and an empty CR LF line", "one.\r\r\n|Two", kEmpty},
                      CutCase{"at the end", "one.\n|", kNone}, CutCase{"too near the start", "\n|Two", kNone},
                      CutCase{"a CR LF too near the start", "\r\n|Two", kNone}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

// The reader holds a reference, so `file` must outlive it. The test on `at` matters because substr
// throws when the start lies past the end.
ReadAt reader_of(const std::string& file) {
  return [&file](std::uint64_t at, std::size_t n) { return at >= file.size() ? std::string() : file.substr(at, n); };
}

// Keeps only the offsets, so comparisons made through it do not check the kinds.
std::vector<std::uint64_t> places(const std::vector<Cut>& cuts) {
  std::vector<std::uint64_t> out;
  for (const Cut& cut : cuts) out.push_back(cut.at);
  return out;
}

TEST(FindCutsTest, EachCutIsTheFirstPlaceAtOrAfterItsShare) {
  std::string file;
  // The extra LF after every seventh line gives the file cuts of both kinds.
  for (int i = 0; i < 100; ++i) file += "Line " + std::to_string(i) + (i % 7 == 0 ? ".\n\n" : ".\n");
  for (unsigned segments : {2u, 3u, 7u, 50u}) {
    const std::vector<Cut> cuts = find_cuts(reader_of(file), file.size(), segments, 1 << 20);
    // Stops the test on a wrong count, before cuts[i - 1] could index past the end.
    ASSERT_EQ(cuts.size(), segments - 1) << segments;
    for (unsigned i = 1; i < segments; ++i) {
      // Multiplying first gives the same share as the split sum in find_cuts: 905 bytes in 7
      // segments put the third at 387 either way.
      const Cut first = first_cut(file, file.size() * i / segments);
      EXPECT_EQ(cuts[i - 1].at, first.at) << segments << " segments, cut " << i;
      EXPECT_EQ(cuts[i - 1].kind, first.kind) << segments << " segments, cut " << i;
    }
  }
}

TEST(FindCutsTest, ACutNotFoundNearItsShareIsLeftOut) {
  // Lines ending in a blank from the middle on: no place to cut there.
  std::string file;
  // The file has 661 bytes, so the shares of four segments start at 165, 330 and 495; only the
  // first lies within these 300 bytes.
  for (int i = 0; i < 50; ++i) file += "Line.\n";
  for (int i = 0; i < 50; ++i) file += "Line. \n";
  file += "Line.\nEnd.\n";
  // "End.\n" is 5 bytes long, so this is its line start, 656.
  const std::uint64_t last = file.size() - 5;
  // Line starts here are multiples of 6, so from 165 this is 168, within the 16 bytes searched
  // below.
  const std::uint64_t first = first_cut(file, file.size() / 4).at;
  // Looked for over a few bytes only, the cuts in the second half are left out.
  EXPECT_EQ(places(find_cuts(reader_of(file), file.size(), 4, 16)), std::vector<std::uint64_t>{first});
  // Looked for far enough, the cuts there land at the one place left, once.
  EXPECT_EQ(places(find_cuts(reader_of(file), file.size(), 4, 1 << 20)), (std::vector<std::uint64_t>{first, last}));
}

}  // namespace
}  // namespace books::textbook
