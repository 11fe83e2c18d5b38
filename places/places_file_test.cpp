// The places file's text: what format_places() writes parses back to the
// same list, anything else is refused whole, and the list keeps its order
// and its bound of kMaxBooks books.

#include "places/places_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "testkit/case_name.h"

namespace places {
namespace {

// The largest value a field can hold, 20 digits long, for the cases at the upper end.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Book number n, with a place that says which book it is.
PlaceEntry book(std::uint64_t n) { return {{1000 + n, n * 0x9e3779b97f4a7c15ull}, {n % 61, n * 10}}; }

// Both ends are included, so books(1, kMaxBooks) is exactly a full list. The sizes 1000 + n all
// differ, so no book repeats.
std::vector<PlaceEntry> books(std::uint64_t from, std::uint64_t to) {
  std::vector<PlaceEntry> entries;
  for (std::uint64_t n = from; n <= to; ++n) entries.push_back(book(n));
  return entries;
}

// Pins the exact bytes: the empty list is still a header line, 0xff is padded to 16 digits, and
// zero is written as one "0" in the decimal fields.
TEST(PlacesFile, WritesOneLinePerBookUnderItsHeader) {
  EXPECT_EQ(format_places({}), "reader places 1\n");
  EXPECT_EQ(format_places({{{123, 0xff}, {4, 56}}, {{0, 0}, {0, 0}}}),
            "reader places 1\n"
            "123 00000000000000ff 4 56\n"
            "0 0000000000000000 0 0\n");
}

TEST(PlacesFile, ReadsBackWhatItWrote) {
  // The lists cover no books, the largest number in every field, books that differ only in hash
  // (one apart) or only in size, and a full list.
  const std::vector<std::vector<PlaceEntry>> lists = {
      {},
      {{{kMax, kMax}, {kMax, kMaxTopLine}}},
      {{{1, 0xabcdef0123456789ull}, {2, 3}}, {{1, 0xabcdef0123456788ull}, {0, 0}}, {{2, 0xabcdef0123456789ull}, {9, 7}}},
      books(1, kMaxBooks),
  };
  for (const auto& entries : lists) {
    const auto read = parse_places(format_places(entries));
    // Stops before an empty result is dereferenced. The text is cut to 200 characters because a
    // full list runs to tens of thousands.
    ASSERT_TRUE(read) << format_places(entries).substr(0, 200);
    EXPECT_EQ(*read, entries);
  }
}

// The largest file the store writes must be one the store reads back.
TEST(PlacesFile, TheLargestListFitsTheReadLimit) {
  std::vector<PlaceEntry> entries;
  // Sizes count down from kMax, so each keeps 20 digits while every fingerprint stays different. A
  // line is then 20 + 16 + 20 + 13 digits, three blanks and an LF, 73 bytes; a thousand of them
  // and the 16-byte header make 73016, well under 1048576.
  for (std::uint64_t n = 0; n < kMaxBooks; ++n) entries.push_back({{kMax - n, kMax}, {kMax, kMaxTopLine}});
  const std::string text = format_places(entries);
  EXPECT_LE(text.size(), kMaxPlacesFileBytes);
  EXPECT_TRUE(parse_places(text));
}

// A text that must not parse, and the words that name the case in the test's name and output.
struct DamagedCase {
  const char* what;
  std::string text;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside DamagedCase. It
// prints the short name in place of the whole text.
void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.what; }

class DamagedPlacesTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPlacesTest, IsRefusedWhole) { EXPECT_FALSE(parse_places(GetParam().text)) << GetParam().text; }

// Spelled out rather than built from kPlacesHeader, so a changed header shows up as failing tests.
// If the two differed, the damaged lines below would be refused for their header and prove
// nothing.
const std::string kHeader = "reader places 1\n";
const std::string kGood = "123 00000000000000ff 4 56\n";

// Cases below the header ones keep a valid header, so the refusal comes from the lines after it.
// The NUL case gives its length, 25, because a plain literal would end at the NUL. 1099511627777
// is 2^40 + 1 and fits in 64 bits, so only the kMaxTopLine check refuses it. The repeated book has
// another place, which shows that the fingerprint alone counts. The book too many has size 1,
// which none of books 1 to 1000 has, so only the count can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Damaged, DamagedPlacesTest,
    ::testing::Values(
        DamagedCase{"empty", ""},
        DamagedCase{"header without its line end", "reader places 1"},
        DamagedCase{"another version", "reader places 2\n" + kGood},
        DamagedCase{"another program's file", "[places]\n" + kGood},
        DamagedCase{"header with a CR", "reader places 1\r\n" + kGood},
        DamagedCase{"last line cut short", kHeader + kGood + "124 00000000000000ff 4"},
        DamagedCase{"last line without its line end", kHeader + kGood + "124 00000000000000ff 4 56"},
        DamagedCase{"an empty line", kHeader + "\n" + kGood},
        DamagedCase{"a CR LF line end", kHeader + "123 00000000000000ff 4 56\r\n"},
        DamagedCase{"a field missing", kHeader + "123 00000000000000ff 4\n"},
        DamagedCase{"a field too many", kHeader + "123 00000000000000ff 4 56 7\n"},
        DamagedCase{"two blanks", kHeader + "123  00000000000000ff 4 56\n"},
        DamagedCase{"a trailing blank", kHeader + "123 00000000000000ff 4 56 \n"},
        DamagedCase{"a leading blank", kHeader + " 123 00000000000000ff 4 56\n"},
        DamagedCase{"a tab between fields", kHeader + "123\t00000000000000ff 4 56\n"},
        DamagedCase{"a short hash", kHeader + "123 ff 4 56\n"},
        DamagedCase{"a long hash", kHeader + "123 000000000000000ff 4 56\n"},
        DamagedCase{"capital hex", kHeader + "123 00000000000000FF 4 56\n"},
        DamagedCase{"a hash with a sign", kHeader + "123 +0000000000000ff 4 56\n"},
        DamagedCase{"a leading zero", kHeader + "0123 00000000000000ff 4 56\n"},
        DamagedCase{"a sign", kHeader + "123 00000000000000ff -4 56\n"},
        DamagedCase{"a plus sign", kHeader + "123 00000000000000ff +4 56\n"},
        DamagedCase{"a number over 64 bits", kHeader + "123 00000000000000ff 4 18446744073709551616\n"},
        DamagedCase{"a top line near 2 to the 63", kHeader + "123 00000000000000ff 4 9223372036854775807\n"},
        DamagedCase{"a top line one over the bound", kHeader + "123 00000000000000ff 4 1099511627777\n"},
        DamagedCase{"a letter in a number", kHeader + "12x 00000000000000ff 4 56\n"},
        DamagedCase{"a NUL byte", kHeader + std::string("123 00000000000000ff 4 5\0", 25) + "\n"},
        DamagedCase{"a book twice", kHeader + kGood + "123 00000000000000ff 9 9\n"},
        DamagedCase{"one book too many", format_places(books(1, kMaxBooks)) + "1 0000000000000001 0 0\n"}),
    [](const auto& test_case) { return testkit::case_name(test_case.param.what); });

// The bound itself is a place; a line beyond it is written at the bound,
// never as a file that would be refused whole.
TEST(PlacesFile, ATopLineIsBoundedWhenReadAndWhenWritten) {
  const auto at_bound = parse_places(kHeader + "123 00000000000000ff 4 1099511627776\n");
  ASSERT_TRUE(at_bound);
  EXPECT_EQ(at_bound->front().place, (Place{4, kMaxTopLine}));
  // One top line at the far end of 64 bits and one just past the bound: both must come back as
  // kMaxTopLine, with the chapters untouched.
  const std::vector<PlaceEntry> beyond = {{{123, 0xff}, {4, kMax}}, {{124, 0xff}, {5, kMaxTopLine + 1}}};
  const auto read = parse_places(format_places(beyond));
  ASSERT_TRUE(read) << format_places(beyond);
  EXPECT_EQ(*read, (std::vector<PlaceEntry>{{{123, 0xff}, {4, kMaxTopLine}}, {{124, 0xff}, {5, kMaxTopLine}}}));
}

// Guards against telling books apart by hash alone: both fields of the fingerprint must count when
// duplicates are looked for.
TEST(PlacesFile, TheSameHashAtAnotherSizeIsAnotherBook) {
  const auto read = parse_places(kHeader + "123 00000000000000ff 4 56\n124 00000000000000ff 5 57\n");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 2u);
}

TEST(PutFirst, MovesAKnownBookToTheFrontWithItsNewPlace) {
  std::vector<PlaceEntry> entries = books(1, 4);
  // Same fingerprint as the third entry but another place, so the test sees both the move and the
  // new place.
  PlaceEntry moved = book(3);
  moved.place = {7, 700};
  put_first(entries, moved);
  EXPECT_EQ(entries, (std::vector<PlaceEntry>{moved, book(1), book(2), book(4)}));
}

TEST(PutFirst, ForgetsTheLeastRecentlyUsedBeyondTheBound) {
  std::vector<PlaceEntry> entries = books(1, kMaxBooks);
  // Book 0 is new, so the list grows to 1001 and the resize drops book 1000, leaving book 999
  // last.
  put_first(entries, book(0));
  ASSERT_EQ(entries.size(), kMaxBooks);
  EXPECT_EQ(entries.front(), book(0));
  EXPECT_EQ(entries.back(), book(kMaxBooks - 1));
  // A known book moved to the front makes no room and drops nothing.
  put_first(entries, book(500));
  EXPECT_EQ(entries.size(), kMaxBooks);
  EXPECT_EQ(entries.back(), book(kMaxBooks - 1));
}

}  // namespace
}  // namespace places
