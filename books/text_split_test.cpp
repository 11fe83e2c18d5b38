// Where a text file may be cut into segments scanned apart, and the cuts
// chosen in a file.

#include "books/text_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/case_name.h"

namespace books {
namespace {

struct SplitCase {
  std::string what;
  std::string text;  // the place looked at is marked by '|'
  bool may_split;
};

std::ostream& operator<<(std::ostream& out, const SplitCase& c) { return out << c.what; }

class MaySplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MaySplitTest, KnowsAPlaceToCut) {
  std::string text = GetParam().text;
  const std::size_t at = text.find('|');
  text.erase(at, 1);
  EXPECT_EQ(may_split_at(text, at), GetParam().may_split) << ::testing::PrintToString(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Places, MaySplitTest,
    ::testing::Values(SplitCase{"text after text", "one.\n|Two", true},
                      SplitCase{"after a CR LF", "one.\r\n|two", true}, SplitCase{"a digit", "one\n|2", true},
                      SplitCase{"not after an LF", "one.\r|Two", false},
                      SplitCase{"inside a line", "one.\nT|wo", false},
                      SplitCase{"after a blank line", "one.\n\n|Two", false},
                      SplitCase{"after a line of blanks", "one.\n  \n|Two", false},
                      SplitCase{"after a line ending in a blank", "one. \n|Two", false},
                      SplitCase{"after a line ending in a tab", "one.\t\r\n|Two", false},
                      SplitCase{"after a CR and a CR LF", "one.\r\r\n|Two", false},
                      SplitCase{"after a Ctrl-Z", "one.\x1A\n|Two", false},
                      SplitCase{"before a blank", "one.\n| Two", false},
                      SplitCase{"before an underline", "one.\n|=====", false},
                      SplitCase{"before a licence mark", "one.\n|*** END", false},
                      SplitCase{"before an accent", "one.\n|\xC3\x89t\xC3\xA9", false},
                      SplitCase{"at the end", "one.\n|", false}, SplitCase{"too near the start", "\n|Two", false},
                      SplitCase{"a CR LF too near the start", "\r\n|Two", false}),
    [](const auto& info) { return testkit::case_name(info.param.what); });

ReadAt reader_of(const std::string& file) {
  return [&file](std::uint64_t at, std::size_t n) { return at >= file.size() ? std::string() : file.substr(at, n); };
}

TEST(FindSplitsTest, EachCutIsTheFirstPlaceAtOrAfterItsShare) {
  std::string file;
  for (int i = 0; i < 100; ++i) file += "Line " + std::to_string(i) + ".\n";
  for (unsigned segments : {2u, 3u, 7u, 50u}) {
    const std::vector<std::uint64_t> cuts = find_splits(reader_of(file), file.size(), segments, 1 << 20);
    ASSERT_EQ(cuts.size(), segments - 1) << segments;
    for (unsigned i = 1; i < segments; ++i) {
      EXPECT_EQ(cuts[i - 1], first_split(file, file.size() * i / segments)) << segments << " segments, cut " << i;
    }
  }
}

TEST(FindSplitsTest, ACutNotFoundNearItsShareIsLeftOut) {
  // Blank lines between the lines from the middle on: no place to cut there.
  std::string file;
  for (int i = 0; i < 50; ++i) file += "Line.\n";
  for (int i = 0; i < 50; ++i) file += "Line.\n\n";
  file += "Line.\nEnd.\n";
  const std::size_t last = file.size() - 5;
  // Looked for over a few bytes only, the cuts in the blank-line half are left out.
  const std::vector<std::uint64_t> near = find_splits(reader_of(file), file.size(), 4, 16);
  EXPECT_EQ(near, (std::vector<std::uint64_t>{first_split(file, file.size() / 4)}));
  // Looked for far enough, the cuts there land at the one place left, once.
  const std::vector<std::uint64_t> far = find_splits(reader_of(file), file.size(), 4, 1 << 20);
  EXPECT_EQ(far, (std::vector<std::uint64_t>{first_split(file, file.size() / 4), last}));
}

}  // namespace
}  // namespace books
