#include "console/terminal/audio_drivers.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testkit/temp_dir.h"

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

// A PulseAudio session laid out in a temporary directory: the runtime
// directory with or without the server's socket, a home with or without the
// client's cookie. The environment names it for the life of the object.
class PulseSession : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    std::filesystem::create_directories(dir_.path() / "run" / "pulse");
    std::filesystem::create_directories(dir_.path() / "home" / ".config" / "pulse");
    setenv("XDG_RUNTIME_DIR", (dir_.path() / "run").c_str(), 1);
    setenv("HOME", (dir_.path() / "home").c_str(), 1);
  }
  void TearDown() override {
    if (socket_fd_ >= 0) close(socket_fd_);
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  std::string socket_path() const { return (dir_.path() / "run" / "pulse" / "native").string(); }
  void start_server() {
    socket_fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_path().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(socket_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void make_cookie() { std::ofstream(dir_.path() / "home" / ".config" / "pulse" / "cookie") << "cookie"; }

  static constexpr const char* kNames[] = {"PULSE_SERVER", "PULSE_COOKIE", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                                           "HOME"};
  testkit::TempDir dir_;
  std::vector<std::optional<std::string>> saved_;
  int socket_fd_ = -1;
};

TEST_F(PulseSession, NoServerNoPulseAudio) {
  make_cookie();
  EXPECT_EQ(pulse_server_to_use(), "");
  // A plain file where the socket belongs is no server either.
  std::ofstream(socket_path()) << "";
  EXPECT_EQ(pulse_server_to_use(), "");
}

TEST_F(PulseSession, ARunningServerIsNamedOnlyWhereTheCookieIsThere) {
  start_server();
  EXPECT_EQ(pulse_server_to_use(), "") << "the client would create the missing cookie";
  make_cookie();
  EXPECT_EQ(pulse_server_to_use(), "unix:" + socket_path());
}

TEST_F(PulseSession, TheUsersOwnServerIsKept) {
  make_cookie();
  setenv("PULSE_SERVER", "tcp:soundhost", 1);
  EXPECT_EQ(pulse_server_to_use(), "tcp:soundhost");
}

}  // namespace
}  // namespace console
