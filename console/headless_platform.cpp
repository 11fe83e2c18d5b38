/*
 * Plays a queue of keys and resizes against a virtual clock and records what the program shows and
 * sounds. Only the front entry is ever examined, so a timed entry behind another waits its turn
 * even when its time has passed. The clock moves only in delay and in a key read that jumps to a
 * later entry's time.
 */
#include "console/headless_platform.h"

#include <algorithm>

namespace console {

void HeadlessPlatform::press(PcKey key) { script_.push_back({key, std::nullopt, std::nullopt, std::nullopt}); }

void HeadlessPlatform::press_at(PcKey key, std::uint64_t at_ms) { script_.push_back({key, at_ms, std::nullopt, std::nullopt}); }

void HeadlessPlatform::press_after_polls(PcKey key, int polls) {
  script_.push_back({key, std::nullopt, std::nullopt, std::max(polls, 1)});
}

void HeadlessPlatform::resize_to(TerminalSize size) { script_.push_back({PcKey::resized(), std::nullopt, size, std::nullopt}); }

void HeadlessPlatform::resize_at(TerminalSize size, std::uint64_t at_ms) {
  script_.push_back({PcKey::resized(), at_ms, size, std::nullopt});
}

void HeadlessPlatform::apply_due_resizes() {
  // An untimed resize at the front stops the loop and is left for read_key.
  while (!script_.empty() && script_.front().resize && script_.front().at_ms && *script_.front().at_ms <= now_ms_) {
    size_ = *script_.front().resize;
    script_.pop_front();
  }
}

void HeadlessPlatform::show(const ScreenModel& screen) {
  shown_ = screen_fits(screen, size_) ? screen_on_terminal(screen, size_) : screen;
  ++times_shown_;
}

bool HeadlessPlatform::key_waiting() {
  apply_due_resizes();
  if (script_.empty()) return false;
  ScriptedKey& next = script_.front();
  if (next.polls_left) {
    // With 3 polls left the calls leave 2, 1, then 0, and only the third returns true; the count
    // then stays at 0.
    if (*next.polls_left > 0) --*next.polls_left;
    return *next.polls_left == 0;
  }
  return next.at_ms && *next.at_ms <= now_ms_;
}

PcKey HeadlessPlatform::read_key() {
  if (script_.empty()) throw PlatformStop{};
  if (on_key_wait) on_key_wait(shown_);
  ScriptedKey next = script_.front();
  script_.pop_front();
  if (next.resize) size_ = *next.resize;
  // At clock 200, a key timed 500 moves the clock to 500; one timed 100 leaves it at 200.
  if (next.at_ms) now_ms_ = std::max(now_ms_, *next.at_ms);
  last_event_ms_ = now_ms_;
  return next.key;
}

bool HeadlessPlatform::speaker_ready() {
  if (!speaker_asked_at_ms_) speaker_asked_at_ms_ = now_ms_;
  // Asked first at 100 with 50 to open, it answers true from 150 on.
  return speaker_opens_in_ms && now_ms_ >= *speaker_asked_at_ms_ + *speaker_opens_in_ms;
}

void HeadlessPlatform::end_tone() {
  if (!sounding_) return;
  sounding_->length_ms = now_ms_ - sounding_->start_ms;
  tones_.push_back(*sounding_);
  sounding_.reset();
}

void HeadlessPlatform::sound(int hz) {
  // Records the previous tone before its start is overwritten.
  end_tone();
  sounding_ = Tone{hz, now_ms_, 0};
}

void HeadlessPlatform::nosound() { end_tone(); }

void HeadlessPlatform::delay(int ms) {
  // Checked before the clock advances, so one long delay may overshoot the limit and the next call
  // throws.
  if (script_.empty() && now_ms_ - last_event_ms_ > idle_limit_ms) throw PlatformStop{};
  if (ms > 0) now_ms_ += static_cast<std::uint64_t>(ms);
  apply_due_resizes();
}

std::vector<HeadlessPlatform::Tone> HeadlessPlatform::tones() const {
  std::vector<Tone> all = tones_;
  if (sounding_) all.push_back(Tone{sounding_->hz, sounding_->start_ms, now_ms_ - sounding_->start_ms});
  return all;
}

}  // namespace console
