#include "console/terminal/sdl_speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/scoped_env.h"
#include "testkit/temp_dir.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testkit::ScopedEnv;

class SdlSpeakerTest : public ::testing::Test {
 protected:
  // Runs `body` with fd 2 sent to a file, and returns what was written there.
  template <typename Body>
  std::string stderr_of(Body body) {
    fs::path file = dir_.path() / "stderr";
    int saved = dup(STDERR_FILENO);
    int capture = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(capture, STDERR_FILENO);
    close(capture);
    body();
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The key click, as the cues play it.
  static void click(Speaker& speaker) {
    for (int i = 1; i <= 10; ++i) speaker.sound(i * 300);
    std::this_thread::sleep_for(3ms);
    speaker.sound(50);
    std::this_thread::sleep_for(20ms);
    speaker.nosound();
  }

  testkit::TempDir dir_;
};

// True when a library whose file name starts with `name` is mapped into
// this process.
bool mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.rfind('/');
    if (slash != std::string::npos && line.compare(slash + 1, name.size(), name) == 0) return true;
  }
  return false;
}

TEST_F(SdlSpeakerTest, SdlIsLoadedOnlyOnceSoundIsAskedFor) {
  // The test program links nothing of SDL, and ctest runs each test in a
  // process of its own (run as a whole, this test comes before the others
  // that load it).
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  ASSERT_FALSE(mapped("libSDL2")) << "SDL was loaded before any speaker";
  SdlSpeaker speaker;
  speaker.sound(440);
  speaker.nosound();
  EXPECT_EQ(speaker.state(), SdlSpeaker::State::idle);
  EXPECT_FALSE(mapped("libSDL2")) << "a speaker never asked whether it is ready loaded SDL";
  EXPECT_FALSE(speaker.ready());
  EXPECT_EQ(speaker.wait_until_open(), SdlSpeaker::State::no_device);
  EXPECT_TRUE(mapped("libSDL2")) << "the opening did not load " << SdlSpeaker::kSdlLibrary;
}

TEST_F(SdlSpeakerTest, WithoutTheSdlLibraryItIsSilentAndQuiet) {
  std::string printed = stderr_of([] {
    SdlSpeaker speaker({}, "libno-such-sdl.so.0");
    EXPECT_EQ(speaker.wait_until_open(), SdlSpeaker::State::no_device);
    EXPECT_FALSE(speaker.ready());
    click(speaker);
  });
  EXPECT_EQ(printed, "");
}

TEST_F(SdlSpeakerTest, WithoutAnAudioDeviceItIsSilentAndQuiet) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  std::string printed = stderr_of([] {
    SdlSpeaker speaker;
    EXPECT_EQ(speaker.wait_until_open(), SdlSpeaker::State::no_device);
    click(speaker);
  });
  EXPECT_EQ(printed, "");
}

TEST_F(SdlSpeakerTest, MachinesOwnAudioSetupNeitherHangsNorPrints) {
  // Whatever this machine has (a sound card, a sound server, or nothing), the
  // speaker opens or gives up, plays, and closes without a word on stderr,
  // also while the back end may still be probing in the background.
  SdlSpeaker::State state = SdlSpeaker::State::opening;
  std::string printed = stderr_of([&] {
    SdlSpeaker speaker;
    state = speaker.wait_until_open();
    click(speaker);
    std::this_thread::sleep_for(300ms);
  });
  EXPECT_NE(state, SdlSpeaker::State::opening);
  EXPECT_EQ(printed, "");
  std::cout << "[ INFO     ] this machine's audio: "
            << (state == SdlSpeaker::State::ready ? "a device opened" : "no device") << "\n";
}

TEST_F(SdlSpeakerTest, WithoutRoomForItsThreadTheSpeakerIsSilentInsteadOfEndingTheProgram) {
  // In a child, no further process (so no thread) is allowed: making a
  // thread throws. root is exempt from the limit, so a root child becomes
  // nobody first.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(3);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    int code = 0;
    try {
      SdlSpeaker speaker;
      if (speaker.ready() || speaker.state() != SdlSpeaker::State::no_device) code = 1;
      if (speaker.wait_until_open() != SdlSpeaker::State::no_device) code = 2;
      speaker.sound(440);
      speaker.nosound();
      // The signals blocked while the thread was being made are let through
      // again: a terminating signal must still reach this thread.
      sigset_t mask;
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      if (sigismember(&mask, SIGTERM) == 1) code = 5;
    } catch (...) {
      code = 4;  // the child must never go back into the test runner
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 or 2: the speaker did not report no_device; 3: the limit could not be set; 4: it threw; "
                                       "5: signals left blocked";
}

// The samples the disk driver wrote: signed 16-bit, mono, 48 kHz.
std::vector<std::int16_t> read_samples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> samples;
  std::int16_t s = 0;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  return samples;
}

TEST_F(SdlSpeakerTest, OpeningNeverHoldsTheCallerAndEarlyTonesAreDropped) {
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", (dir_.path() / "early.raw").string());
  std::promise<void> open_now;
  std::shared_future<void> gate = open_now.get_future().share();
  SdlSpeaker speaker([gate] { gate.wait(); });
  // The opening is held back, yet the speaker answers at once and takes tones.
  EXPECT_FALSE(speaker.ready());
  EXPECT_EQ(speaker.state(), SdlSpeaker::State::opening);
  speaker.sound(1000);  // no nosound: a kept tone would sound to the end
  open_now.set_value();
  ASSERT_EQ(speaker.wait_until_open(), SdlSpeaker::State::ready);
  std::this_thread::sleep_for(100ms);
  std::vector<std::int16_t> samples = read_samples(dir_.path() / "early.raw");
  EXPECT_FALSE(samples.empty());
  EXPECT_EQ(std::count(samples.begin(), samples.end(), 0), static_cast<std::ptrdiff_t>(samples.size()))
      << "a tone from before the device was ready was played";
}

TEST_F(SdlSpeakerTest, DestroyedWhileStillOpeningWaitsForTheOpeningAndCloses) {
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", (dir_.path() / "closing.raw").string());
  std::promise<void> open_now;
  std::shared_future<void> gate = open_now.get_future().share();
  std::atomic<bool> released{false};
  auto speaker = std::make_unique<SdlSpeaker>([gate] { gate.wait(); });
  EXPECT_FALSE(speaker->ready());
  std::thread releaser([&] {
    std::this_thread::sleep_for(50ms);
    released = true;
    open_now.set_value();
  });
  speaker.reset();
  EXPECT_TRUE(released) << "the speaker went before its opening thread";
  releaser.join();
  // SDL is left as it was found: a new speaker opens the device again.
  SdlSpeaker again;
  EXPECT_EQ(again.wait_until_open(), SdlSpeaker::State::ready);
}

// Sign changes among the samples [from, to).
int crossings(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  int count = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if ((samples[i] > 0) != (samples[i - 1] > 0)) ++count;
  }
  return count;
}

TEST_F(SdlSpeakerTest, PlaysTheTonesWithTheirPitchAndLengthThroughTheDiskDriver) {
  const fs::path out = dir_.path() / "speaker.raw";
  double first_ms = 0;
  double second_ms = 0;
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
    // A little slower than the blocks' 10.7 ms, so the stream never runs
    // ahead of the clock (the driver's own pace is whole milliseconds).
    ScopedEnv pace("SDL_DISKAUDIODELAY", "11");
    SdlSpeaker speaker;
    ASSERT_EQ(speaker.wait_until_open(), SdlSpeaker::State::ready);
    std::this_thread::sleep_for(50ms);
    // 1000 Hz for 100 ms, then 2000 Hz for 100 ms, made by the clock as DELAY
    // would make them: each step ends where the last one was due.
    const auto start = std::chrono::steady_clock::now();
    speaker.sound(1000);
    std::this_thread::sleep_until(start + 100ms);
    const auto second = std::chrono::steady_clock::now();
    speaker.sound(2000);
    std::this_thread::sleep_until(start + 200ms);
    const auto end = std::chrono::steady_clock::now();
    speaker.nosound();
    std::this_thread::sleep_for(150ms);  // past the latency, so the end is written
    first_ms = std::chrono::duration<double, std::milli>(second - start).count();
    second_ms = std::chrono::duration<double, std::milli>(end - second).count();
  }
  std::vector<std::int16_t> samples = read_samples(out);
  std::size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  std::size_t last = samples.size();
  while (last > first && samples[last - 1] == 0) --last;
  ASSERT_LT(first, last) << "no sound was written";

  // Sound for as long as the steps were made, to within a sample per step.
  const double made = (first_ms + second_ms) * 48.0;
  EXPECT_NEAR(static_cast<double>(last - first), made, 2.0);
  // The first step at 1000 Hz (two sign changes a millisecond), the second
  // at 2000 Hz.
  const std::size_t split = first + static_cast<std::size_t>(first_ms * 48.0);
  EXPECT_NEAR(crossings(samples, first, split), 2.0 * first_ms, 2.0);
  EXPECT_NEAR(crossings(samples, split, last), 4.0 * second_ms, 2.0);
  for (std::size_t i = first; i < last; ++i) {
    ASSERT_EQ(std::abs(samples[i]), ToneTrack::kAmplitude) << "sample " << i;
  }
}

}  // namespace
}  // namespace console
