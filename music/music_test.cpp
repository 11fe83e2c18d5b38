#include "music/music.h"

#include <gtest/gtest.h>

#include "console/headless_platform.h"

namespace music {
namespace {

using Tone = console::HeadlessPlatform::Tone;

class MusicTest : public ::testing::Test {
 protected:
  // The tones as (hz, length) pairs, starting from the first.
  std::vector<std::pair<int, std::uint64_t>> played() {
    std::vector<std::pair<int, std::uint64_t>> out;
    for (const Tone& t : platform.tones()) out.emplace_back(t.hz, t.length_ms);
    return out;
  }
  // The sweep SOUNDCOUNT * 100 Hz over runs of (first, last, ms).
  static std::vector<std::pair<int, std::uint64_t>> sweep(std::initializer_list<std::array<int, 3>> runs) {
    std::vector<std::pair<int, std::uint64_t>> out;
    for (auto [first, last, ms] : runs) {
      int step = first <= last ? 1 : -1;
      for (int c = first;; c += step) {
        out.emplace_back(c * 100, ms);
        if (c == last) break;
      }
    }
    return out;
  }

  console::HeadlessPlatform platform;
  console::Console con{platform};
  Music music{con};
};

TEST_F(MusicTest, PinkSweepsTenTonesAtOnceThenEndsOnFiftyHertz) {
  music.PINK();
  std::vector<std::pair<int, std::uint64_t>> expected;
  for (int c = 1; c <= 9; ++c) expected.emplace_back(c * 300, 0);
  expected.emplace_back(3000, 3);
  expected.emplace_back(50, 20);
  EXPECT_EQ(played(), expected);
  EXPECT_EQ(platform.now(), 23u);
}

TEST_F(MusicTest, TwinkleIsThreeRisingTones) {
  music.TWINKLE();
  EXPECT_EQ(played(), (std::vector<std::pair<int, std::uint64_t>>{{1000, 80}, {2000, 80}, {4000, 80}}));
}

TEST_F(MusicTest, SoundUpRisesThroughFourRuns) {
  music.SOUNDUP();
  EXPECT_EQ(played(), sweep({{1, 9, 5}, {10, 20, 3}, {21, 50, 2}, {51, 60, 3}}));
  EXPECT_EQ(platform.now(), 9u * 5 + 11 * 3 + 30 * 2 + 10 * 3);
}

TEST_F(MusicTest, SoundDownFallsThroughFourRunsEndingAtTwoMilliseconds) {
  music.SOUNDDOWN();
  EXPECT_EQ(played(), sweep({{60, 51, 3}, {50, 21, 2}, {20, 10, 3}, {9, 1, 2}}));
}

TEST_F(MusicTest, EveryCueEndsWithTheSpeakerOff) {
  for (auto cue : {&Music::PINK, &Music::TWINKLE, &Music::SOUNDUP, &Music::SOUNDDOWN}) {
    (music.*cue)();
    std::uint64_t end = platform.now();
    platform.delay(100);
    const Tone last = platform.tones().back();
    EXPECT_EQ(last.start_ms + last.length_ms, end) << "a tone still sounds after the cue";
  }
}

TEST_F(MusicTest, SoundOffPlaysNothingAndSpendsNoTime) {
  music.MUSICON = false;
  music.PINK();
  music.TWINKLE();
  music.SOUNDUP();
  music.SOUNDDOWN();
  EXPECT_TRUE(platform.tones().empty());
  EXPECT_EQ(platform.now(), 0u);
}

}  // namespace
}  // namespace music
