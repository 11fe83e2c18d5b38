#pragma once
// Which of SDL's audio back ends the speaker may try, and in what order.
//
// The reader creates and changes no file, and neither may a library it uses.
// Two back ends would: the PulseAudio client, started where no PulseAudio
// server runs, makes ~/.config/pulse and a /tmp/pulse-* directory on its way
// to spawning one; SDL's "disk" driver writes its samples to a file. So
// PulseAudio is tried only where its server is already there (and pointed at
// it), and "disk" and the soundless "dummy" only when the user names them in
// SDL_AUDIODRIVER.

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

// The PulseAudio server a client may be pointed at (for PULSE_SERVER) so that
// it neither spawns a server nor creates state: PULSE_SERVER as the user set
// it, or "unix:$XDG_RUNTIME_DIR/pulse/native" where that socket exists; and
// only where the client's cookie is there already (PULSE_COOKIE,
// $XDG_CONFIG_HOME/pulse/cookie, ~/.config/pulse/cookie or ~/.pulse-cookie),
// as the client would create a missing one. "" otherwise: no PulseAudio.
// A client given a server never spawns one, even where the socket is stale.
std::string pulse_server_to_use();

}  // namespace console
