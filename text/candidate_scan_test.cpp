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

}  // namespace
}  // namespace text
