/*
 * Picks the first absolute path out of XDG_STATE_HOME and HOME. Both folder functions test the two
 * in the same order, and a change to one must be made in the other, or the base would no longer
 * hold the folder.
 */
#include "places/state_folder.h"

#include <string_view>

namespace places {

namespace {

bool is_absolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

std::optional<std::filesystem::path> places_folder(const char* xdg_state_home, const char* home) {
  if (is_absolute(xdg_state_home)) return std::filesystem::path(xdg_state_home) / "reader";
  if (is_absolute(home)) return std::filesystem::path(home) / ".local" / "state" / "reader";
  return std::nullopt;
}

std::optional<PlacesBase> places_base(const char* xdg_state_home, const char* home) {
  if (is_absolute(xdg_state_home)) return PlacesBase{xdg_state_home, "XDG_STATE_HOME"};
  if (is_absolute(home)) return PlacesBase{home, "HOME"};
  return std::nullopt;
}

bool remembering_wanted(bool no_remember_option, const char* no_remember_variable) {
  if (no_remember_option) return false;
  const std::string_view value = no_remember_variable ? no_remember_variable : "";
  // Any other text turns remembering off, even "00" or "false".
  return value.empty() || value == "0";
}

}  // namespace places
