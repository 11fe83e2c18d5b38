// The bytes reading rules make of a file: a range, and the spans joined
// after it, each after a line end, read in any pieces.

#include "text/ruled_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "testkit/case_name.h"
#include "text/text_file.h"

namespace text {
namespace {

// Puts one small text in a memory file and checks what read_ruled, ruled_size and TextFile make of
// it under given rules. The table cases are read in a loop until a read gives 0, and the size
// worked out from the rules must then match. Two more tests cover a range longer than the file and
// the same rules behind TextFile. The lines the rules keep stand at [0, 5), [15, 21) and [31, 38).
constexpr std::string_view kFile = "One.\nLeft out.\nTwo.\n\nLeft out.\nThree.\n";

// A short write aborts as well, since the expected values count on the whole text being there.
base::UniqueFd file_holding(std::string_view bytes) {
  base::UniqueFd fd(memfd_create("ruled_bytes_test", MFD_CLOEXEC));
  if (!fd.ok() || ::write(fd.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  return fd;
}

// An empty list leaves `joined` alone, so such a case tests the path that has no spans to walk.
LineRules rules_of(std::uint64_t begin, std::uint64_t end, std::vector<ByteSpan> joined) {
  LineRules rules;
  rules.begin = begin;
  rules.end = end;
  if (!joined.empty()) rules.joined = std::make_shared<const std::vector<ByteSpan>>(std::move(joined));
  return rules;
}

// Every byte the rules make of the file, read `piece` bytes at a time.
std::string read_in_pieces(int fd, const LineRules& rules, std::size_t piece) {
  std::string all;
  std::string buffer(piece, '\0');
  for (;;) {
    // Each call starts afresh from `all.size()`, so a piece can begin inside a span or on a
    // joining line end. With [0, 5) and {15, 21} in twos, the read at offset 4 takes the range's
    // last byte and then the joining line end.
    const ssize_t got = read_ruled(fd, rules, buffer.data(), piece, all.size());
    EXPECT_GE(got, 0);
    if (got <= 0) return all;
    all.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

struct RuledCase {
  std::string what;
  LineRules rules;
  std::string bytes;  // what the rules make of kFile
};

class RuledBytesTest : public ::testing::TestWithParam<RuledCase> {};

TEST_P(RuledBytesTest, ReadInAnyPiecesTheyAreTheRangeThenEachSpanAfterALineEnd) {
  const RuledCase& c = GetParam();
  const base::UniqueFd fd = file_holding(kFile);
  for (std::size_t piece : {1u, 2u, 3u, 5u, 7u, 64u}) {
    EXPECT_EQ(read_in_pieces(fd.get(), c.rules, piece), c.bytes) << c.what << ", " << piece << " at a time";
  }
  // Spans are clamped to the file here: {100, 200} adds only its line end, giving 5 + 1 = 6.
  EXPECT_EQ(ruled_size(c.rules, kFile.size()), c.bytes.size()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuledBytesTest,
    ::testing::Values(RuledCase{"the whole file", LineRules{}, std::string(kFile)},
                      RuledCase{"a range alone", rules_of(15, 21, {}), "Two.\n\n"},
                      RuledCase{"a range and two spans", rules_of(0, 5, {{15, 21}, {31, 38}}),
                                "One.\n\nTwo.\n\n\nThree.\n"},
                      RuledCase{"an empty range before a span", rules_of(3, 3, {{31, 38}}), "\nThree.\n"},
                      RuledCase{"an empty span", rules_of(0, 5, {{9, 9}}), "One.\n\n"},
                      RuledCase{"a span past the file's end", rules_of(0, 5, {{100, 200}}), "One.\n\n"}),
    [](const auto& param_info) { return testkit::case_name(param_info.param.what); });

TEST(RuledBytesTest, AFileCutShortEndsTheBytesInsideTheSpanItCuts) {
  // The range runs past the file: nothing joined after it is read.
  const base::UniqueFd fd = file_holding(kFile);
  // The reads give 4 bytes, 3 and then 0. By the rules the joined span would start at 70, past the
  // range's 69 bytes and a line end.
  EXPECT_EQ(read_in_pieces(fd.get(), rules_of(31, 100, {{0, 5}}), 4), "Three.\n");
}

TEST(RuledBytesTest, TheTextFileReadsAChapterInPartsAsItsLinesJoined) {
  const base::UniqueFd fd = file_holding(kFile);
  for (std::size_t block : {1u, 4u, 256u}) {
    TextFile reader(TextFile::Options{.block_size = block});
    // TextFile closes the descriptor it holds, so each reader gets a duplicate and `fd` lasts for
    // the next block size.
    reader.attach(::dup(fd.get()), rules_of(0, 5, {{15, 21}, {31, 38}}));
    std::string lines, line;
    while (!reader.eof()) {
      reader.read_line(line, 80);
      lines += line + "|";
    }
    EXPECT_EQ(lines, "One.||Two.|||Three.|") << "blocks of " << block;
  }
}

}  // namespace
}  // namespace text
