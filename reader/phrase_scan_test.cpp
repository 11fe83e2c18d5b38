// The block scan for phrase starts against a plain column-by-column test, on
// random lines built from characters that differ from each other in the case
// bit only (letters and non-letters alike) and on lines crossing a 64-column
// span.

#include "reader/phrase_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "menumake/menumake.h"

namespace reader {
namespace {

using menumake::upcase;

// Bit j: column begin + j starts the phrase's first two characters.
std::uint64_t plain_starts(const std::string& line, std::size_t begin, const std::string& phrase) {
  std::uint64_t bits = 0;
  for (std::size_t j = 0; j < 64 && begin + j < line.size(); ++j) {
    const std::size_t at = begin + j;
    bool starts = upcase(static_cast<std::uint8_t>(line[at])) == static_cast<std::uint8_t>(phrase[0]);
    if (phrase.size() > 1) {
      starts = starts && at + 1 < line.size() &&
               upcase(static_cast<std::uint8_t>(line[at + 1])) == static_cast<std::uint8_t>(phrase[1]);
    }
    if (starts) bits |= std::uint64_t{1} << j;
  }
  return bits;
}

// Pairs that differ in bit 5 only: a-z against A-Z, and others that must not
// fold ('@' '`', '[' '{', 0x82 0xA2, 0x90 0xB0).
const std::string kAlphabet = "aApP @`[{\x82\xA2\x90\xB0";

TEST(PhraseScanTest, AgreesWithAPlainColumnByColumnTest) {
  std::mt19937 rng(20240);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::uniform_int_distribution<int> line_length(0, 140);
  std::uniform_int_distribution<int> phrase_length(1, 3);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    for (int n = line_length(rng); n > 0; --n) line += kAlphabet[pick(rng)];
    std::string phrase;
    for (int n = phrase_length(rng); n > 0; --n) phrase += kAlphabet[pick(rng)];
    // Mostly upper case, as the search gives it; a lower-case letter left in
    // the phrase must match nothing.
    if (round % 4 != 0) {
      for (char& c : phrase) c = static_cast<char>(upcase(static_cast<std::uint8_t>(c)));
    }
    for (std::size_t begin = 0; begin < line.size() + 64; begin += 64) {
      ASSERT_EQ(phrase_starts(line, begin, phrase), plain_starts(line, begin, phrase))
          << "line \"" << line << "\" (" << line.size() << "), phrase \"" << phrase << "\", begin " << begin;
    }
  }
}

TEST(PhraseScanTest, EdgesOfTheLineAndOfTheSpan) {
  const std::string line = std::string(63, ' ') + "ab" + std::string(14, ' ') + "A";  // 80 characters
  EXPECT_EQ(phrase_starts(line, 0, "AB"), std::uint64_t{1} << 63) << "the second character in the next span";
  EXPECT_EQ(phrase_starts(line, 64, "B"), std::uint64_t{1});
  EXPECT_EQ(phrase_starts(line, 64, "A"), std::uint64_t{1} << 15) << "the last column";
  EXPECT_EQ(phrase_starts(line, 64, "AB"), 0u) << "a start at the last column has no room for two";
  EXPECT_EQ(phrase_starts(line, 0, ""), 0u);
  EXPECT_EQ(phrase_starts(line, 80, "A"), 0u);
  EXPECT_EQ(phrase_starts("", 0, "A"), 0u);
  // Past a line's end the copy holds zeros: a phrase can never start there.
  EXPECT_EQ(phrase_starts(std::string_view("xa", 1), 0, "A"), 0u);
}

}  // namespace
}  // namespace reader
