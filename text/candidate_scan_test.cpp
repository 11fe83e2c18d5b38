#include "text/candidate_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace text {
namespace {

// The first stop by the plainest reading of the rules: each byte in turn.
std::size_t plain_first_stop(const std::string& bytes, std::size_t begin, std::size_t end, const std::string& phrase) {
  const auto matches = [](char byte, char want) {
    if (want >= 'a' && want <= 'z') return false;
    const char up = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : byte;
    return up == want;
  };
  for (std::size_t p = begin; p < end; ++p) {
    const auto c = static_cast<unsigned char>(bytes[p]);
    if (c >= 0x80 || c == 26) return p;
    // A phrase with a character that matches nothing has no copy to find.
    if (phrase.empty() || phrase.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) continue;
    bool start = true;
    for (std::size_t k = 0; k < phrase.size() && p + k < end && start; ++k) start = matches(bytes[p + k], phrase[k]);
    if (start) return p;
  }
  return end;
}

TEST(PhraseFilterTest, HandlesOnlyPrintableAscii) {
  EXPECT_TRUE(PhraseFilter::handles("NEEDLE @[`{ 0"));
  EXPECT_TRUE(PhraseFilter::handles(""));
  EXPECT_FALSE(PhraseFilter::handles("CAF\x82"));
  EXPECT_FALSE(PhraseFilter::handles("A\tB"));
  EXPECT_FALSE(PhraseFilter::handles("A\x7F"));
}

// Random bytes of characters one case bit apart, line ends, high bytes and
// Ctrl-Z, cut at random places, against the byte-at-a-time reading; the
// spans cross the 64-byte steps and the tail the steps leave.
TEST(PhraseFilterTest, FindsTheSameFirstStopAsAByteAtATimeScan) {
  const std::string common = "aAbBtThH @`[{\r\n";
  const std::string rare = "\x80\xE9\x1A";
  std::mt19937 rng(26);
  for (int round = 0; round < 4000; ++round) {
    const std::size_t size = rng() % 400;
    std::string bytes;
    const bool with_rare = round % 2 == 0;
    for (std::size_t i = 0; i < size; ++i)
      bytes += with_rare && rng() % 97 == 0 ? rare[rng() % rare.size()] : common[rng() % common.size()];
    std::string phrase;
    for (std::size_t n = rng() % 5; n > 0; --n) phrase += "ABTH @`[{a"[rng() % 10];
    const std::size_t begin = size == 0 ? 0 : rng() % (size + 1);
    const std::size_t end = begin + (size == begin ? 0 : rng() % (size - begin + 1));
    const PhraseFilter filter(phrase);
    const char* got = filter.first_stop(bytes.data() + begin, bytes.data() + end);
    ASSERT_EQ(static_cast<std::size_t>(got - bytes.data()), plain_first_stop(bytes, begin, end, phrase))
        << "round " << round << ", phrase \"" << phrase << "\", bytes " << begin << ".." << end;
  }
}

TEST(PhraseFilterTest, ACopyCutByTheBlockEndStops) {
  const std::string bytes = std::string(100, 'x') + "nee";
  const PhraseFilter filter("NEEDLE");
  EXPECT_EQ(filter.first_stop(bytes.data(), bytes.data() + bytes.size()) - bytes.data(), 100);
  EXPECT_EQ(filter.first_stop(bytes.data(), bytes.data() + 99) - bytes.data(), 99) << "no copy: the end";
}

// phrase_starts against a plain column-by-column test, on random lines
// built from characters that differ from each other in the case bit only
// (letters and non-letters alike) and on lines crossing a 64-column span.

// 'a'-'z' to upper case, every other character as it is: the search's case rule.
std::uint8_t upcase(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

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

TEST(PhraseStartsTest, AgreesWithAPlainColumnByColumnTest) {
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

TEST(PhraseStartsTest, EdgesOfTheLineAndOfTheSpan) {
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
}  // namespace text
