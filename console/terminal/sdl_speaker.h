#pragma once
// The PC speaker on SDL2 audio. sound(hz) and nosound() are timestamped on
// the caller's thread and passed through a lock-free queue to the audio
// callback, which places each change in the stream at the sample it was made
// (see ToneTrack), so the cues' few-millisecond steps keep their length.
//
// The audio device is opened on a background thread, so the first screen
// never waits for it; changes made before it is ready are dropped. Without an
// audio device, or without a thread to open it on, the speaker is silent and
// nothing else is affected. SDL's and ALSA's probing messages are kept off the
// terminal without touching the program's own stderr, only audio back ends
// that create no files are tried (audio_drivers.h), and SDL installs no
// signal handlers of its own.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "console/terminal/speaker.h"
#include "console/terminal/spsc_queue.h"
#include "console/terminal/tone_track.h"

namespace console {

class SdlSpeaker : public Speaker {
 public:
  enum class State { opening, ready, no_device };

  static constexpr int kSampleRate = 48000;
  static constexpr int kBlockSamples = 512;

  // Starts opening the audio device in the background; never fails.
  // before_opening, if given, runs first on the opening thread (tests use it
  // to hold the opening back).
  explicit SdlSpeaker(std::function<void()> before_opening = {});
  // Closes the device; waits for an opening still under way to finish.
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void sound(int hz) override;
  void nosound() override;

  State state() const { return state_.load(std::memory_order_acquire); }
  // Waits until the opening has ended, either way.
  State wait_until_open();

 private:
  void open_device();
  void change(int hz);
  // The audio callback's work: one block of samples.
  void fill(std::int16_t* samples, std::size_t count);
  static void audio_callback(void* self, std::uint8_t* stream, int bytes);

  // Written by the program's thread, read by the callback.
  SpscQueue<ToneTrack::Change, 1024> changes_;
  std::atomic<bool> overflowed_{false};  // a change was lost: last_hz_ holds the state to reach
  std::atomic<int> last_hz_{0};
  // Used by the callback only, once the device runs.
  ToneTrack track_;

  std::atomic<State> state_{State::opening};
  std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 = none
  bool sdl_started_ = false;
  std::string drivers_;  // the SDL audio drivers to try, comma-separated (see audio_drivers.h)
  std::mutex open_mutex_;
  std::condition_variable opened_;
  std::thread opener_;
};

}  // namespace console
