#pragma once
// Where the places file lives, and whether places are remembered at all,
// decided from values the caller reads from the environment and the command
// line, so that each rule is a plain function of its inputs.

#include <filesystem>
#include <optional>

namespace places {

// The places file's folder: $XDG_STATE_HOME/reader, or ~/.local/state/reader
// when XDG_STATE_HOME is unset, empty or relative (a relative value is
// ignored, as the XDG base directory rules say). Each argument is the
// variable's value or nullptr when it is unset. Gives nothing when neither
// names an absolute folder (HOME unset, empty or relative): then nothing is
// remembered, rather than a file written wherever the reader was started.
std::optional<std::filesystem::path> places_folder(const char* xdg_state_home, const char* home);

// The folder places_folder() lies in, as the user named it, and the
// variable that named it: the store makes folders only below it, and only
// when it is the user's own.
struct PlacesBase {
  std::filesystem::path folder;  // $XDG_STATE_HOME or $HOME
  const char* variable;          // "XDG_STATE_HOME" or "HOME"
};
// The base of the folder places_folder() gives for the same values; nothing
// when that gives nothing.
std::optional<PlacesBase> places_base(const char* xdg_state_home, const char* home);

// Whether places are remembered: not with the --no-remember option, nor with
// READER_NO_REMEMBER set to anything but empty or "0" (`no_remember_variable`
// is its value, or nullptr when it is unset).
bool remembering_wanted(bool no_remember_option, const char* no_remember_variable);

}  // namespace places
