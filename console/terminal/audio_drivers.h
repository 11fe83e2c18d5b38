#pragma once
// Which of SDL's audio back ends the speaker may try, and in what order.
//
// The reader creates and changes no file, and neither may a library it uses.
// Two back ends would: the PulseAudio client, started where no PulseAudio
// server runs, makes ~/.config/pulse and a /tmp/pulse-* directory on its way
// to spawning one; SDL's "disk" driver writes its samples to a file. So
// PulseAudio is tried only where its server is already there, and "disk" and
// the soundless "dummy" only when the user names them in SDL_AUDIODRIVER.

#include <string>
#include <string_view>
#include <vector>

namespace console {

// The comma-separated driver list to hand SDL. `asked` is the user's
// SDL_AUDIODRIVER (empty when unset), `built_in` SDL's drivers in its own
// order of preference. Empty means no driver may be tried: the speaker stays
// silent.
std::string audio_driver_list(std::string_view asked, const std::vector<std::string>& built_in,
                              bool pulse_server_running);

// True when PULSE_SERVER names a server or $XDG_RUNTIME_DIR/pulse/native is
// a socket, that is, when a PulseAudio client connects without spawning.
bool pulse_server_running();

}  // namespace console
