#include "console/terminal/tone_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "console/terminal/spsc_queue.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using Clock = ToneTrack::Clock;

constexpr std::int16_t A = ToneTrack::kAmplitude;

// Samples as runs of one value: {value, how many}.
using Runs = std::vector<std::pair<std::int16_t, int>>;

Runs runs_of(const std::vector<std::int16_t>& samples) {
  Runs runs;
  for (std::int16_t s : samples) {
    if (!runs.empty() && runs.back().first == s) {
      ++runs.back().second;
    } else {
      runs.push_back({s, 1});
    }
  }
  return runs;
}

// `periods` whole periods of a square wave with half-period `half`, from the
// top of the wave.
Runs square(int half, int periods) {
  Runs runs;
  for (int i = 0; i < periods; ++i) {
    runs.push_back({A, half});
    runs.push_back({static_cast<std::int16_t>(-A), half});
  }
  return runs;
}

Runs operator+(Runs a, const Runs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ToneTrackTest : public ::testing::Test {
 protected:
  static constexpr int kRate = 48000;
  static constexpr std::int64_t kLatency = 1100;

  // The stream starts at start_: the first block anchors it there.
  void tone(std::chrono::microseconds at, int hz) { pending_.push_back({start_ + at, hz}); }
  void silence(std::chrono::microseconds at) { tone(at, 0); }

  // Renders `count` samples in blocks of `block`, handing each change to the
  // track in the block during which it was made, as the audio callback does.
  std::vector<std::int16_t> play(std::size_t count, std::size_t block = 512) {
    std::vector<std::int16_t> out(count);
    std::size_t next = 0;
    for (std::size_t done = 0; done < count; done += block) {
      Clock::time_point now = start_ + std::chrono::nanoseconds(done * 1'000'000'000ull / kRate);
      track_.begin_block(now);
      while (next < pending_.size() && pending_[next].at <= now) track_.add(pending_[next++]);
      std::size_t n = std::min(block, count - done);
      track_.render(std::span<std::int16_t>(out.data() + done, n));
    }
    return out;
  }

  ToneTrack track_{kRate, kLatency};
  Clock::time_point start_ = Clock::time_point{} + 1000s;
  std::vector<ToneTrack::Change> pending_;
};

TEST_F(ToneTrackTest, StepsLastExactlyTheirLengthInSamples) {
  // A step of d ms at 48 kHz is 48 * d samples: 1000 Hz has half-periods of
  // 24 samples, so a 3 ms step is three whole periods, 144 samples.
  struct Case {
    int ms;
    int periods;
  };
  for (Case c : {Case{2, 2}, Case{3, 3}, Case{5, 5}, Case{20, 20}}) {
    SCOPED_TRACE(c.ms);
    pending_.clear();
    track_ = ToneTrack(kRate, kLatency);
    tone(10ms, 1000);
    silence(10ms + std::chrono::milliseconds(c.ms));
    Runs expected = Runs{{0, static_cast<int>(kLatency) + 480}} + square(24, c.periods) + Runs{{0, 2000}};
    EXPECT_EQ(runs_of(play(kLatency + 480 + 48 * static_cast<std::size_t>(c.ms) + 2000)), expected);
  }
}

TEST_F(ToneTrackTest, ClickLandsSampleExactWhateverTheBlockSize) {
  // The key click: ten tones at one instant, the last (3000 Hz) held 3 ms,
  // then 50 Hz for 20 ms, then silence.
  for (int i = 1; i <= 10; ++i) tone(5ms, i * 300);
  tone(8ms, 50);
  silence(28ms);
  // 3000 Hz: half-period 8 samples, 144 samples = 9 periods; the 50 Hz tone
  // takes the phase over where 3000 Hz left it (a whole period) and runs one
  // period of 2 x 480 samples.
  const Runs expected =
      Runs{{0, static_cast<int>(kLatency) + 240}} + square(8, 9) + square(480, 1) + Runs{{0, 1000}};
  const std::size_t length = kLatency + 240 + 144 + 960 + 1000;
  for (std::size_t block : std::initializer_list<std::size_t>{1, 7, 64, 512, 1024}) {
    SCOPED_TRACE(block);
    track_ = ToneTrack(kRate, kLatency);
    EXPECT_EQ(runs_of(play(length, block)), expected);
  }
}

TEST_F(ToneTrackTest, PitchChangeKeepsThePhase) {
  // 1500 Hz (a period of 32 samples) for 24 samples leaves the wave three
  // quarters through, in its low half. At 750 Hz (64 samples) the last
  // quarter of that period is 16 samples: the low half runs on for 8 + 16
  // samples instead of restarting high.
  tone(0us, 1500);
  tone(500us, 750);
  silence(500us + 2ms);
  const Runs expected = Runs{{0, static_cast<int>(kLatency)}, {A, 16}, {-A, 8 + 16}, {A, 32}, {-A, 32}, {A, 16},
                             {0, 100}};
  EXPECT_EQ(runs_of(play(kLatency + 24 + 96 + 100)), expected);
}

TEST_F(ToneTrackTest, SilenceAndUnplayablePitchesAreSilent) {
  for (int hz : {0, -5, 24000, 48000, 1'000'000}) {
    SCOPED_TRACE(hz);
    track_ = ToneTrack(kRate, kLatency);
    pending_.clear();
    tone(0us, hz);
    std::vector<std::int16_t> out = play(kLatency + 4800);
    EXPECT_EQ(runs_of(out), (Runs{{0, static_cast<int>(kLatency) + 4800}}));
    EXPECT_TRUE(track_.idle());
  }
}

TEST_F(ToneTrackTest, ChangeLandsAtItsTimestampAfterTheLatency) {
  tone(10ms, 440);
  std::vector<std::int16_t> out = play(kLatency + 480 + 100);
  std::size_t first = 0;
  while (first < out.size() && out[first] == 0) ++first;
  EXPECT_EQ(first, static_cast<std::size_t>(kLatency + 480));
  EXPECT_EQ(track_.sample_at(start_ + 10ms), kLatency + 480);
}

TEST_F(ToneTrackTest, AnchorMovesOnlyWhileIdle) {
  play(4800);  // 100 ms of silence, anchored at start_
  // The stream has fallen 50 ms behind the clock: while idle, a block
  // re-anchors, so a change lands a latency after it was made.
  Clock::time_point late = start_ + 150ms;
  track_.begin_block(late);
  EXPECT_EQ(track_.sample_at(late + 1ms), 4800 + kLatency + 48);

  // While a tone sounds the anchor stays, so the steps of one cue keep their
  // spacing even if blocks come irregularly.
  track_.add({late + 1ms, 1000});
  track_.begin_block(late + 300ms);
  EXPECT_EQ(track_.sample_at(late + 4ms), 4800 + kLatency + 48 * 4);
}

TEST_F(ToneTrackTest, LateChangeComesAtOnceAndOrderIsKept) {
  std::vector<std::int16_t> out(10'000);
  track_.begin_block(start_);
  track_.render(std::span<std::int16_t>(out.data(), 5000));
  // Made "before" what is already rendered: it starts with the next sample,
  // and a following change made earlier still cannot come before it.
  track_.add({start_ - 1s, 2000});
  track_.add({start_ - 2s, 0});
  track_.add({start_ - 2s, 2000});
  track_.render(std::span<std::int16_t>(out.data() + 5000, 5000));
  EXPECT_EQ(out[5000], A);
  EXPECT_NE(out[9999], 0);
}

TEST_F(ToneTrackTest, FloodOfChangesStaysInRangeAndEndsInTheLastState) {
  // Far more changes at one instant than the track can hold: the track stays
  // sane and ends where the last change put it.
  for (int i = 0; i < 5000; ++i) tone(1ms, 37 + (i * 7919) % 30000);
  silence(1ms);
  std::vector<std::int16_t> out = play(kLatency + 2000);
  for (std::int16_t s : out) ASSERT_TRUE(s == 0 || s == A || s == -A) << s;
  EXPECT_EQ(out.back(), 0);
  EXPECT_TRUE(track_.idle());
  EXPECT_LE(A, 16384) << "the wave is kept well away from full scale";
}

TEST(SpscQueue, CarriesEveryItemInOrderAcrossThreads) {
  SpscQueue<int, 64> queue;
  constexpr int kItems = 200'000;
  std::thread producer([&] {
    for (int i = 0; i < kItems; ++i) {
      while (!queue.push(i)) std::this_thread::yield();
    }
  });
  int expected = 0;
  int item = 0;
  while (expected < kItems) {
    if (!queue.pop(item)) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(item, expected);
    ++expected;
  }
  producer.join();
  EXPECT_FALSE(queue.pop(item));
}

TEST(SpscQueue, RefusesWhenFullAndTakesMoreOnceEmptied) {
  SpscQueue<int, 4> queue;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.push(i));
  EXPECT_FALSE(queue.push(99));
  int item = -1;
  ASSERT_TRUE(queue.pop(item));
  EXPECT_EQ(item, 0);
  EXPECT_TRUE(queue.push(4));
  for (int want : {1, 2, 3, 4}) {
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item, want);
  }
  EXPECT_FALSE(queue.pop(item));
}

}  // namespace
}  // namespace console
