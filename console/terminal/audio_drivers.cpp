#include "console/terminal/audio_drivers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace console {
namespace {

// SDL matches driver names without regard to case.
std::string lower(std::string_view name) {
  std::string text(name);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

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
    if (!allowed(name, asked_for, pulse_server_running)) continue;
    list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

bool pulse_server_running() {
  const char* server = std::getenv("PULSE_SERVER");
  if (server != nullptr && *server != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat info {};
  const std::string socket = std::string(runtime) + "/pulse/native";
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace console
