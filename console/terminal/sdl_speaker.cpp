#include "console/terminal/sdl_speaker.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/loaded_library.h"
#include "console/terminal/audio_drivers.h"

namespace console {

// The SDL functions the speaker calls, looked up once in the library loaded
// at run time; SDL's header gives only their types, so the program itself
// links nothing of SDL.
class SdlFunctions {
 public:
  // Loads `library` and looks every function up; null when the library or
  // any function is missing (a library too old, or not SDL2).
  static std::unique_ptr<SdlFunctions> load(const std::string& library) {
    auto sdl = std::unique_ptr<SdlFunctions>(new SdlFunctions(library));
    return sdl->library_.complete() ? std::move(sdl) : nullptr;
  }

 private:
  explicit SdlFunctions(const std::string& library) : library_(library.c_str()) {}
  template <typename Function>
  Function find(const char* name) {
    return library_.find<Function>(name);
  }

  base::LoadedLibrary library_;  // the loaded library

 public:
  // Each looked up as the object is made (declared after library_, so
  // initialised after it).
  decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction =
      find<decltype(&SDL_LogSetOutputFunction)>("SDL_LogSetOutputFunction");
  decltype(&SDL_GetNumAudioDrivers) GetNumAudioDrivers =
      find<decltype(&SDL_GetNumAudioDrivers)>("SDL_GetNumAudioDrivers");
  decltype(&SDL_GetAudioDriver) GetAudioDriver = find<decltype(&SDL_GetAudioDriver)>("SDL_GetAudioDriver");
  decltype(&SDL_SetHint) SetHint = find<decltype(&SDL_SetHint)>("SDL_SetHint");
  decltype(&SDL_SetHintWithPriority) SetHintWithPriority =
      find<decltype(&SDL_SetHintWithPriority)>("SDL_SetHintWithPriority");
  decltype(&SDL_InitSubSystem) InitSubSystem = find<decltype(&SDL_InitSubSystem)>("SDL_InitSubSystem");
  decltype(&SDL_QuitSubSystem) QuitSubSystem = find<decltype(&SDL_QuitSubSystem)>("SDL_QuitSubSystem");
  decltype(&SDL_WasInit) WasInit = find<decltype(&SDL_WasInit)>("SDL_WasInit");
  decltype(&SDL_Quit) Quit = find<decltype(&SDL_Quit)>("SDL_Quit");
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = find<decltype(&SDL_OpenAudioDevice)>("SDL_OpenAudioDevice");
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = find<decltype(&SDL_PauseAudioDevice)>("SDL_PauseAudioDevice");
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = find<decltype(&SDL_CloseAudioDevice)>("SDL_CloseAudioDevice");
  decltype(&SDL_TLSCleanup) TLSCleanup = find<decltype(&SDL_TLSCleanup)>("SDL_TLSCleanup");
};

namespace {

// A fixed latency of two blocks and a little: a change made just after one
// callback still lies ahead of the next one, even when that one comes late.
constexpr std::int64_t kLatencySamples = 2 * SdlSpeaker::kBlockSamples + SdlSpeaker::kSampleRate / 200;

// ALSA's error handler, as alsa-lib declares it: a printf-like report.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
extern "C" void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}
extern "C" void ignore_sdl_log(void*, int, SDL_LogPriority, const char*) {}

// SDL and alsa-lib report their probing on stderr, which would land in the
// middle of the full-screen terminal. Both are quietened by their own means,
// so fd 2 stays the program's: SDL's log goes to a function that drops it,
// and alsa-lib, where it is installed, gets a handler that drops its errors
// (SDL loads the same library later, so the handler holds for it too).
void quiet_audio_libraries(const SdlFunctions& sdl) {
  sdl.LogSetOutputFunction(ignore_sdl_log, nullptr);
  // Loaded for good: unloading would leave alsa-lib's handler dangling.
  base::LoadedLibrary alsa("libasound.so.2");
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set_handler = alsa.find<SetHandler>("snd_lib_error_set_handler")) set_handler(ignore_alsa_error);
}

// The back ends SDL was built with, in its order of preference.
std::vector<std::string> built_in_audio_drivers(const SdlFunctions& sdl) {
  std::vector<std::string> names;
  for (int i = 0; i < sdl.GetNumAudioDrivers(); ++i) names.emplace_back(sdl.GetAudioDriver(i));
  return names;
}

// Starts a thread with every asynchronous signal blocked, so that it and the
// audio thread SDL starts from it (which inherits its mask) never take a
// signal meant for the program's thread, whose blocking reads a signal must
// interrupt.
template <typename Function>
std::thread thread_without_signals(Function function) {
  sigset_t all;
  sigfillset(&all);
  for (int sync : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&all, sync);
  // The caller's mask comes back also when no thread can be made: left as
  // it is here, no signal would reach the program's thread any more.
  class MaskBack {
   public:
    explicit MaskBack(const sigset_t& block) { pthread_sigmask(SIG_BLOCK, &block, &old_); }
    ~MaskBack() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    MaskBack(const MaskBack&) = delete;
    MaskBack& operator=(const MaskBack&) = delete;

   private:
    sigset_t old_;
  };
  MaskBack blocked_meanwhile(all);
  return std::thread(std::move(function));
}

}  // namespace

SdlSpeaker::SdlSpeaker(std::function<void()> before_opening, std::string library)
    : track_(kSampleRate, kLatencySamples), before_opening_(std::move(before_opening)), library_(std::move(library)) {}

SdlSpeaker::~SdlSpeaker() {
  if (opener_.joinable()) opener_.join();
  if (!sdl_) return;
  if (device_ != 0) sdl_->CloseAudioDevice(device_);
  if (sdl_started_) sdl_->QuitSubSystem(SDL_INIT_AUDIO);
  // With no part of SDL left in use, its hints and other state go too.
  if (sdl_->WasInit(SDL_INIT_EVERYTHING) == 0) sdl_->Quit();
}

bool SdlSpeaker::ready() {
  if (state() == State::idle) start_opening();
  return state() == State::ready;
}

void SdlSpeaker::start_opening() {
  state_.store(State::opening, std::memory_order_release);
  try {
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    asked_drivers_ = asked ? asked : "";
    const std::string pulse_server = pulse_server_to_use();
    pulse_server_running_ = !pulse_server.empty();
    // Set here, before any thread of the speaker's reads the environment.
    if (pulse_server_running_) setenv("PULSE_SERVER", pulse_server.c_str(), 0);
    opener_ = thread_without_signals([this, before = std::move(before_opening_)] {
      if (before) before();
      open_device();
    });
  } catch (const std::exception&) {
    // No thread to be had (too few processes or too little address space
    // allowed) or no memory for the set-up: the reader runs silent.
    state_.store(State::no_device, std::memory_order_release);
  }
}

void SdlSpeaker::open_device() {
  State result = State::no_device;
  std::unique_ptr<SdlFunctions> sdl = SdlFunctions::load(library_);
  // An empty driver list would let SDL try every driver, the ones it must
  // not too.
  const std::string drivers =
      sdl ? audio_driver_list(asked_drivers_, built_in_audio_drivers(*sdl), pulse_server_running_) : "";
  if (!drivers.empty()) {
    quiet_audio_libraries(*sdl);
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "reader");
    sdl->SetHintWithPriority(SDL_HINT_AUDIODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) == 0) {
      sdl_started_ = true;
      SDL_AudioSpec wanted{};
      wanted.freq = kSampleRate;
      wanted.format = AUDIO_S16SYS;
      wanted.channels = 1;
      wanted.samples = kBlockSamples;
      wanted.callback = audio_callback;
      wanted.userdata = this;
      // No changes allowed: SDL converts to whatever the device takes, so
      // the track's sample rate is the stream's.
      SDL_AudioSpec got{};
      device_ = sdl->OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
      if (device_ != 0) {
        sdl->PauseAudioDevice(device_, 0);
        result = State::ready;
      } else {
        // Nothing to play on: let SDL's back end go at once.
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
        sdl_started_ = false;
      }
    }
  }
  // SDL keeps per-thread state (its error text) for this thread; the thread
  // ends here, so that state goes now.
  if (sdl) sdl->TLSCleanup();
  {
    std::lock_guard<std::mutex> lock(open_mutex_);
    sdl_ = std::move(sdl);
    state_.store(result, std::memory_order_release);
  }
  opened_.notify_all();
}

SdlSpeaker::State SdlSpeaker::wait_until_open() {
  ready();
  std::unique_lock<std::mutex> lock(open_mutex_);
  opened_.wait(lock, [this] { return state() != State::opening; });
  return state();
}

void SdlSpeaker::sound(int hz) { change(hz); }

void SdlSpeaker::nosound() { change(0); }

void SdlSpeaker::change(int hz) {
  if (state() != State::ready) return;
  last_hz_.store(hz, std::memory_order_relaxed);
  if (!changes_.push(ToneTrack::Change{ToneTrack::Clock::now(), hz})) {
    overflowed_.store(true, std::memory_order_release);
  }
}

void SdlSpeaker::fill(std::int16_t* samples, std::size_t count) {
  const ToneTrack::Clock::time_point now = ToneTrack::Clock::now();
  track_.begin_block(now);
  ToneTrack::Change next;
  while (changes_.pop(next)) track_.add(next);
  // Changes were lost to a full queue: whatever came between, the speaker
  // ends up where the program last put it.
  if (overflowed_.exchange(false, std::memory_order_acq_rel)) {
    track_.add(ToneTrack::Change{now, last_hz_.load(std::memory_order_relaxed)});
  }
  track_.render(std::span<std::int16_t>(samples, count));
}

void SdlSpeaker::audio_callback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<SdlSpeaker*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                       static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

}  // namespace console
