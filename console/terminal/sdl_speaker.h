#pragma once
// The PC speaker on SDL2 audio. sound(hz) and nosound() are timestamped on
// the caller's thread and passed through a lock-free queue to the audio
// callback, which places each change in the stream at the sample it was made
// (see ToneTrack), so the cues' few-millisecond steps keep their length.
//
// Nothing of SDL is loaded until the first ready() (or wait_until_open()):
// a program whose sound stays off never maps the library, nor the audio
// back ends, display and codec libraries it brings. That first call starts
// a background thread, which loads libSDL2-2.0.so.0 with dlopen, looks up
// the functions the speaker uses once, and opens the audio device; the
// caller never waits for it, and changes made before it is ready are
// dropped. Without the library, an audio device, or a thread to open it on,
// the speaker is silent and nothing else is affected. SDL's and ALSA's probing messages are kept off the
// terminal without touching the program's own stderr, only audio back ends
// that create no files are tried (audio_drivers.h), and SDL installs no
// signal handlers of its own.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "console/terminal/speaker.h"
#include "console/terminal/spsc_queue.h"
#include "console/terminal/tone_track.h"

namespace console {

class SdlFunctions;  // the SDL calls the speaker makes (sdl_speaker.cpp)

class SdlSpeaker : public Speaker {
 public:
  // idle: not asked for yet, nothing of SDL loaded; opening: the background
  // thread is loading SDL and opening the device; ready: tones play;
  // no_device: silent for good.
  enum class State { idle, opening, ready, no_device };

  static constexpr int kSampleRate = 48000;
  static constexpr int kBlockSamples = 512;

  // The library the speaker loads: the soname of Debian's SDL2 package.
  static constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

  // Loads and opens nothing yet; never fails. before_opening, if given, runs
  // first on the opening thread (tests use it to hold the opening back);
  // library names the shared library to load (tests name a missing one).
  explicit SdlSpeaker(std::function<void()> before_opening = {}, std::string library = kSdlLibrary);
  // Closes the device; waits for an opening still under way to finish.
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  // Starts the opening on the first call; true once the device plays.
  bool ready() override;
  void sound(int hz) override;
  void nosound() override;

  State state() const { return state_.load(std::memory_order_acquire); }
  // Starts the opening if need be and waits until it has ended, either way.
  State wait_until_open();

 private:
  // Sets the opening thread off; called once, by the first ready().
  void start_opening();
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

  std::atomic<State> state_{State::idle};
  std::function<void()> before_opening_;  // run first on the opening thread, then dropped
  std::string library_;                   // the SDL shared library to load
  // SDL's functions as looked up in the loaded library; null until the
  // opening thread has loaded them all (the library then stays loaded to
  // the end of the process: SDL leaves thread-local data behind).
  std::unique_ptr<SdlFunctions> sdl_;
  std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 = none
  bool sdl_started_ = false;
  std::string asked_drivers_;  // the user's SDL_AUDIODRIVER, read as the opening starts
  bool pulse_server_running_ = false;  // a PulseAudio server may be used (audio_drivers.h)
  std::mutex open_mutex_;
  std::condition_variable opened_;
  std::thread opener_;
};

}  // namespace console
