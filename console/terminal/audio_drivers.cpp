/*
 * Decides which audio drivers to offer and which PulseAudio server, if any, to name.
 * audio_driver_list only filters and joins names, taking the server's presence as a flag, while
 * pulse_server_to_use reads the environment and the file system afresh on each call. Both answer
 * with an empty string when nothing is left to use.
 */
#include "console/terminal/audio_drivers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace console {
namespace {

// SDL matches driver names without regard to case.
std::string lower(std::string_view name) {
  std::string text(name);
  // std::tolower needs a value in the range of unsigned char; a negative char would be undefined
  // behaviour.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// Expects lower-case names, as the comparisons are exact.
bool allowed(const std::string& name, bool asked_for, bool pulse_server_running) {
  if (name.empty()) return false;
  if (name == "pulseaudio") return pulse_server_running;
  if (name == "disk" || name == "dummy") return asked_for;
  return true;
}

}  // namespace

std::string audio_driver_list(std::string_view asked, const std::vector<std::string>& built_in,
                              bool pulse_server_running) {
  std::vector<std::string> names;
  const bool asked_for = !asked.empty();
  if (asked_for) {
    std::istringstream parts{std::string(asked)};
    for (std::string name; std::getline(parts, name, ',');) names.push_back(lower(name));
  } else {
    for (const std::string& name : built_in) names.push_back(lower(name));
  }
  std::string list;
  for (const std::string& name : names) {
    // A request that filters down to nothing stays empty, with no return to the built-in list.
    if (!allowed(name, asked_for, pulse_server_running)) continue;
    list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

std::string pulse_server_to_use() {
  const std::string server = environment("PULSE_SERVER");
  const std::string runtime = environment("XDG_RUNTIME_DIR");
  const std::string socket = runtime.empty() ? "" : runtime + "/pulse/native";
  struct stat info {};
  // Tests that the path is a socket but does not connect, so a stale socket passes too.
  const bool socket_there = !socket.empty() && stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
  if (server.empty() && !socket_there) return {};
  const std::string home = environment("HOME");
  const std::string config = environment("XDG_CONFIG_HOME");
  // One existing regular file is enough; places whose variable is unset stay empty and are
  // skipped.
  const std::string cookies[] = {
      environment("PULSE_COOKIE"),
      config.empty() ? "" : config + "/pulse/cookie",
      home.empty() ? "" : home + "/.config/pulse/cookie",
      home.empty() ? "" : home + "/.pulse-cookie",
  };
  const bool cookie_there = std::any_of(std::begin(cookies), std::end(cookies), [](const std::string& file) {
    struct stat cookie {};
    return !file.empty() && stat(file.c_str(), &cookie) == 0 && S_ISREG(cookie.st_mode);
  });
  if (!cookie_there) return {};
  return server.empty() ? "unix:" + socket : server;
}

}  // namespace console
