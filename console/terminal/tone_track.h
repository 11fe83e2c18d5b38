#pragma once
// The speaker's sound, made without any audio device: a square wave whose
// pitch changes at given moments. The program's thread timestamps each change
// with the steady clock; the audio side turns each timestamp into a sample
// position of its stream and renders blocks of samples, so a change lands at
// the sample where it was made (plus a fixed latency) and a 3 ms step lasts
// exactly 3 ms of samples, whatever the size of the blocks.
//
// Time is mapped through an anchor: a moment of the steady clock that stands
// for a sample position. The anchor is moved to "now" only while the track is
// silent with nothing pending, so the changes of one cue are all placed by
// the same anchor and keep their spacing, while the stream's small drift
// against the clock is taken up between cues, where it cannot be heard.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace console {

class ToneTrack {
 public:
  using Clock = std::chrono::steady_clock;

  // A change of the speaker: a tone of `hz` from the moment `at`, or silence
  // when hz <= 0. Pitches at or above half the sample rate cannot be made and
  // are silent, as an ultrasonic speaker tone is.
  struct Change {
    Clock::time_point at;
    int hz = 0;
  };

  // The wave swings between +amplitude and -amplitude: a quarter of full
  // scale, loud enough to hear and far from clipping.
  static constexpr std::int16_t kAmplitude = 8192;
  // Changes waiting to be reached by the render position; more than enough
  // for the densest cue between two blocks.
  static constexpr std::size_t kMaxPending = 512;

  // latency_samples: how far behind its timestamp a change is placed. It must
  // cover the longest gap between two blocks, so that a change made just
  // after one block is still ahead of the next.
  ToneTrack(int sample_rate, std::int64_t latency_samples);

  // To be called before adding the changes and rendering one block, with the
  // time the block is asked for.
  void begin_block(Clock::time_point now);
  // Schedules a change at the sample its timestamp maps to; a change whose
  // place has already been rendered comes at once. With the pending list full
  // the change replaces the last pending one, so the final state is kept.
  void add(Change change);
  // Renders the next samples of the stream.
  void render(std::span<std::int16_t> out);

  // Samples rendered so far; the next render starts here.
  std::int64_t position() const { return position_; }
  // The sample a change made at `at` is placed at (before any clamping).
  std::int64_t sample_at(Clock::time_point at) const;
  // Silent, with nothing pending.
  bool idle() const { return !sounding_ && pending_count_ == 0; }
  int sample_rate() const { return rate_; }

 private:
  struct Pending {
    std::int64_t sample;
    int hz;
  };
  void apply(int hz);
  const Pending& front() const { return pending_[pending_first_]; }

  int rate_;
  std::int64_t latency_;
  Clock::time_point anchor_time_{};
  std::int64_t anchor_sample_ = 0;
  std::int64_t position_ = 0;

  // The wave: a 32-bit phase that wraps once per period, so a change of pitch
  // keeps the phase where it is and the wave runs on without a jump.
  bool sounding_ = false;
  std::uint32_t phase_ = 0;
  std::uint32_t step_ = 0;

  // A ring of pending changes, in sample order.
  std::array<Pending, kMaxPending> pending_{};
  std::size_t pending_first_ = 0;
  std::size_t pending_count_ = 0;
};

}  // namespace console
