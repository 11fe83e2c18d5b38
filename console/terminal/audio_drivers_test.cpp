#include "console/terminal/audio_drivers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

// SDL 2's own order of preference on Linux.
const std::vector<std::string> kBuiltIn = {"pipewire", "pulseaudio", "alsa", "jack", "disk", "dummy"};

TEST(AudioDriverList, PulseAudioOnlyWhereItsServerRuns) {
  EXPECT_EQ(audio_driver_list("", kBuiltIn, false), "pipewire,alsa,jack");
  EXPECT_EQ(audio_driver_list("", kBuiltIn, true), "pipewire,pulseaudio,alsa,jack");
}

TEST(AudioDriverList, TheUsersChoiceIsKeptButCannotSpawnAServer) {
  EXPECT_EQ(audio_driver_list("PulseAudio,alsa", kBuiltIn, false), "alsa");
  EXPECT_EQ(audio_driver_list("pulseaudio,alsa", kBuiltIn, true), "pulseaudio,alsa");
  // Named on purpose, the file-writing and the soundless driver are used.
  EXPECT_EQ(audio_driver_list("disk", kBuiltIn, false), "disk");
  EXPECT_EQ(audio_driver_list("dummy", kBuiltIn, false), "dummy");
  // Empty entries of a sloppy list are dropped, not passed on as "".
  EXPECT_EQ(audio_driver_list(",alsa,,", kBuiltIn, false), "alsa");
}

TEST(AudioDriverList, NothingLeftMeansNothingToTry) {
  EXPECT_EQ(audio_driver_list("pulseaudio", kBuiltIn, false), "");
  EXPECT_EQ(audio_driver_list("", {"pulseaudio", "disk", "dummy"}, false), "");
}

}  // namespace
}  // namespace console
