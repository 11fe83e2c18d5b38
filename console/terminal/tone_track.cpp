#include "console/terminal/tone_track.h"

#include <algorithm>
#include <cassert>

namespace console {
namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// Whole samples in a span of time, rounded down, exact in integers so that a
// 3 ms span at 48 kHz is 144 samples and not 143.99.
std::int64_t samples_in(ToneTrack::Clock::duration span, int rate) {
  std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
  std::int64_t seconds = ns / kNanosPerSecond;
  std::int64_t rest = ns % kNanosPerSecond;
  if (rest < 0) {
    rest += kNanosPerSecond;
    --seconds;
  }
  return seconds * rate + rest * rate / kNanosPerSecond;
}

}  // namespace

ToneTrack::ToneTrack(int sample_rate, std::int64_t latency_samples)
    : rate_(sample_rate), latency_(latency_samples) {
  assert(sample_rate > 0 && latency_samples >= 0);
}

void ToneTrack::begin_block(Clock::time_point now) {
  if (!idle()) return;
  anchor_time_ = now;
  anchor_sample_ = position_;
}

std::int64_t ToneTrack::sample_at(Clock::time_point at) const {
  return anchor_sample_ + latency_ + samples_in(at - anchor_time_, rate_);
}

void ToneTrack::add(Change change) {
  std::int64_t sample = std::max(sample_at(change.at), position_);
  if (pending_count_ > 0) {
    const Pending& last = pending_[(pending_first_ + pending_count_ - 1) % kMaxPending];
    sample = std::max(sample, last.sample);  // never before an earlier change
  }
  if (pending_count_ == kMaxPending) {
    pending_[(pending_first_ + pending_count_ - 1) % kMaxPending].hz = change.hz;
    return;
  }
  pending_[(pending_first_ + pending_count_) % kMaxPending] = Pending{sample, change.hz};
  ++pending_count_;
}

void ToneTrack::apply(int hz) {
  if (hz <= 0 || hz >= rate_ / 2) {
    sounding_ = false;
    return;
  }
  // A tone that starts from silence starts at the top of its wave; a tone
  // that follows another keeps the phase reached.
  if (!sounding_) phase_ = 0;
  sounding_ = true;
  // The step is rounded up: a pitch that divides the sample rate then gives
  // half-periods of exactly rate / hz / 2 samples (1000 Hz at 48 kHz: 24 and
  // 24), where rounding down would make the first one a sample longer.
  const auto rate = static_cast<std::uint64_t>(rate_);
  step_ = static_cast<std::uint32_t>(((static_cast<std::uint64_t>(hz) << 32) + rate - 1) / rate);
}

void ToneTrack::render(std::span<std::int16_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    while (pending_count_ > 0 && front().sample <= position_) {
      apply(front().hz);
      pending_first_ = (pending_first_ + 1) % kMaxPending;
      --pending_count_;
    }
    // The run up to the next change, or to the end of the block.
    std::size_t run = out.size() - done;
    if (pending_count_ > 0) run = std::min(run, static_cast<std::size_t>(front().sample - position_));
    if (!sounding_) {
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(done), run, std::int16_t{0});
    } else {
      for (std::size_t i = done; i < done + run; ++i) {
        out[i] = phase_ < 0x8000'0000u ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
        phase_ += step_;
      }
    }
    done += run;
    position_ += static_cast<std::int64_t>(run);
  }
}

}  // namespace console
