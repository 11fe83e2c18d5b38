/*
 * Plays each cue on a headless platform and checks the tones it recorded and the time its clock
 * spent. The first tests pin the exact notes of one cue apiece; the parameterized ones then put
 * the four cues through the same conditions: speaker off at the end, sound switched off, no audio
 * device, and a device that is slow to open. The tests share one chain, a Music that plays through
 * a Console onto the platform, built afresh for each test, so time counts from 0.
 */
#include "music/music.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/headless_platform.h"

namespace music {
namespace {

using Tone = console::HeadlessPlatform::Tone;
using Tones = std::vector<std::pair<int, std::uint64_t>>;  // (hz, ms) in the order played

class MusicTest : public ::testing::Test {
 protected:
  // Start times are dropped here, so a gap between two tones would not show in this list; the
  // tests that also compare platform.now() catch it.
  Tones played() {
    Tones out;
    for (const Tone& t : platform.tones()) out.emplace_back(t.hz, t.length_ms);
    return out;
  }

  // Declaration order matters: con is built from platform and music from con, and destruction runs
  // the other way round.
  console::HeadlessPlatform platform;
  console::Console con{platform};
  Music music{con};
};

TEST_F(MusicTest, PinkSweepsTenTonesAtOnceThenEndsOnFiftyHertz) {
  music.PINK();
  // 300 ... 2700 Hz take no time; 3000 Hz sounds through the 3 ms pause.
  const Tones expected = {
      {300, 0}, {600, 0}, {900, 0}, {1200, 0}, {1500, 0}, {1800, 0},
      {2100, 0}, {2400, 0}, {2700, 0}, {3000, 3}, {50, 20}};
  EXPECT_EQ(played(), expected);
  // The nine tones of no length add nothing, which leaves 3 + 20 = 23 ms.
  EXPECT_EQ(platform.now(), 23u);
}

TEST_F(MusicTest, TwinkleIsThreeRisingTones) {
  music.TWINKLE();
  EXPECT_EQ(played(), (Tones{{1000, 80}, {2000, 80}, {4000, 80}}));
}

TEST_F(MusicTest, SoundUpRisesThroughFourRuns) {
  music.SOUNDUP();
  // 100-900 Hz at 5 ms, 1000-2000 at 3 ms, 2100-5000 at 2 ms, 5100-6000 at 3 ms.
  const Tones expected = {
      {100, 5}, {200, 5}, {300, 5}, {400, 5}, {500, 5}, {600, 5},
      {700, 5}, {800, 5}, {900, 5}, {1000, 3}, {1100, 3}, {1200, 3},
      {1300, 3}, {1400, 3}, {1500, 3}, {1600, 3}, {1700, 3}, {1800, 3},
      {1900, 3}, {2000, 3}, {2100, 2}, {2200, 2}, {2300, 2}, {2400, 2},
      {2500, 2}, {2600, 2}, {2700, 2}, {2800, 2}, {2900, 2}, {3000, 2},
      {3100, 2}, {3200, 2}, {3300, 2}, {3400, 2}, {3500, 2}, {3600, 2},
      {3700, 2}, {3800, 2}, {3900, 2}, {4000, 2}, {4100, 2}, {4200, 2},
      {4300, 2}, {4400, 2}, {4500, 2}, {4600, 2}, {4700, 2}, {4800, 2},
      {4900, 2}, {5000, 2}, {5100, 3}, {5200, 3}, {5300, 3}, {5400, 3},
      {5500, 3}, {5600, 3}, {5700, 3}, {5800, 3}, {5900, 3}, {6000, 3}};
  EXPECT_EQ(played(), expected);
  // 9 x 5 + 11 x 3 + 30 x 2 + 10 x 3 = 168 ms, so no time passes between the tones.
  EXPECT_EQ(platform.now(), 168u);
}

TEST_F(MusicTest, SoundDownFallsThroughFourRunsEndingAtTwoMilliseconds) {
  music.SOUNDDOWN();
  // 6000-5100 Hz at 3 ms, 5000-2100 at 2 ms, 2000-1000 at 3 ms, 900-100 at 2 ms.
  const Tones expected = {
      {6000, 3}, {5900, 3}, {5800, 3}, {5700, 3}, {5600, 3}, {5500, 3},
      {5400, 3}, {5300, 3}, {5200, 3}, {5100, 3}, {5000, 2}, {4900, 2},
      {4800, 2}, {4700, 2}, {4600, 2}, {4500, 2}, {4400, 2}, {4300, 2},
      {4200, 2}, {4100, 2}, {4000, 2}, {3900, 2}, {3800, 2}, {3700, 2},
      {3600, 2}, {3500, 2}, {3400, 2}, {3300, 2}, {3200, 2}, {3100, 2},
      {3000, 2}, {2900, 2}, {2800, 2}, {2700, 2}, {2600, 2}, {2500, 2},
      {2400, 2}, {2300, 2}, {2200, 2}, {2100, 2}, {2000, 3}, {1900, 3},
      {1800, 3}, {1700, 3}, {1600, 3}, {1500, 3}, {1400, 3}, {1300, 3},
      {1200, 3}, {1100, 3}, {1000, 3}, {900, 2}, {800, 2}, {700, 2},
      {600, 2}, {500, 2}, {400, 2}, {300, 2}, {200, 2}, {100, 2}};
  EXPECT_EQ(played(), expected);
  // 10 x 3 + 30 x 2 + 11 x 3 + 9 x 2 = 141 ms. It is 27 ms shorter than the rising cue because the
  // nine lowest tones last 2 ms here, not 5.
  EXPECT_EQ(platform.now(), 141u);
}

// ---- What every cue shares: one case per cue.

struct CueCase {
  const char* name;
  void (Music::*play)();
  // GoogleTest finds this by argument-dependent lookup and prints the cue's name in place of the
  // struct's raw bytes.
  friend void PrintTo(const CueCase& c, std::ostream* os) { *os << c.name; }
};

class EveryCue : public MusicTest, public ::testing::WithParamInterface<CueCase> {};

TEST_P(EveryCue, EndsWithTheSpeakerOff) {
  (music.*GetParam().play)();
  // The end is taken before the extra delay, so the last tone must stop exactly when the cue
  // returns. For PINK that is a start at 3 plus 20 ms, 23.
  const std::uint64_t end = platform.now();
  platform.delay(100);
  ASSERT_FALSE(platform.tones().empty());
  const Tone last = platform.tones().back();
  EXPECT_EQ(last.start_ms + last.length_ms, end) << "a tone still sounds after the cue";
}

TEST_P(EveryCue, PlaysNothingAndSpendsNoTimeWithTheSoundOff) {
  music.MUSICON = false;
  (music.*GetParam().play)();
  EXPECT_TRUE(platform.tones().empty());
  EXPECT_EQ(platform.now(), 0u);
  EXPECT_FALSE(platform.speaker_asked()) << "the switch is off, yet the speaker was asked for (and would be opened)";
}

TEST_P(EveryCue, PlaysNothingAndSpendsNoTimeWithoutAnAudioDevice) {
  // An empty value stands for a machine with no audio device. The cue is played twice so that the
  // call after a failed request is covered too.
  platform.speaker_opens_in_ms.reset();
  (music.*GetParam().play)();
  (music.*GetParam().play)();
  EXPECT_TRUE(platform.tones().empty());
  EXPECT_EQ(platform.now(), 0u);
  EXPECT_EQ(platform.times_shown(), 0) << "a silent cue still stopped to show the screen";
}

TEST_P(EveryCue, IsSilentWhileTheDeviceOpensAndWholeOnceItIsOpen) {
  // The same cue played on a device ready from the start: the reference.
  console::HeadlessPlatform ready_platform;
  console::Console ready_console{ready_platform};
  Music on_ready{ready_console};
  (on_ready.*GetParam().play)();

  // This must be set before the first cue, since the wait counts from the first request for the
  // speaker.
  platform.speaker_opens_in_ms = 50;
  (music.*GetParam().play)();  // asks first: the opening starts now
  EXPECT_TRUE(platform.tones().empty());
  EXPECT_EQ(platform.now(), 0u);
  // At 49 ms the device is still one millisecond short of open; the further delay of 1 lands
  // exactly on 50.
  platform.delay(49);
  (music.*GetParam().play)();
  EXPECT_TRUE(platform.tones().empty()) << "a cue sounded before the device was open";
  platform.delay(1);
  (music.*GetParam().play)();
  std::vector<Tone> expected;
  // Cues asked for during the wait are dropped, not queued, so the recording is the reference
  // moved 50 ms later.
  for (Tone t : ready_platform.tones()) expected.push_back(Tone{t.hz, t.start_ms + 50, t.length_ms});
  EXPECT_EQ(platform.tones(), expected);
  EXPECT_EQ(platform.now(), 50 + ready_platform.now());
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cues, EveryCue,
                         ::testing::Values(CueCase{"PINK", &Music::PINK}, CueCase{"TWINKLE", &Music::TWINKLE},
                                           CueCase{"SOUNDUP", &Music::SOUNDUP},
                                           CueCase{"SOUNDDOWN", &Music::SOUNDDOWN}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace music
