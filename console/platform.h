#pragma once
// What the reader needs of the machine: somewhere to show the screen model, a
// keyboard, a speaker and a clock. The terminal platform (ncursesw and SDL2)
// and the headless platform of the tests implement it; only main() and the
// tests choose one.

#include <cstdint>

#include "console/pc_key.h"
#include "console/screen_fit.h"
#include "console/screen_model.h"

namespace console {

class Platform {
 public:
  virtual ~Platform() = default;

  // Copies what changed since the last call to the real screen and puts the
  // cursor where the model has it. Called whenever the program waits. A
  // screen of another size than the terminal is shown as screen_on_terminal
  // places it (or, where the platform keeps the 80 x 25 screen's own layout,
  // centred).
  virtual void show(const ScreenModel& screen) = 0;
  // The terminal's size now.
  virtual TerminalSize size() const = 0;
  // True when a key is waiting; never blocks.
  virtual bool key_waiting() = 0;
  // Waits for the next key. A platform that follows the terminal's size also
  // returns PcKey::resized() when the size changed during the wait.
  virtual PcKey read_key() = 0;
  // True when a tone started now would be heard: there is a speaker and it
  // is open. The cues ask before each one and, while it is false, play
  // nothing and wait nothing, since their delays exist only to let the tones
  // sound. The first call may set about opening the speaker, in the
  // background: it answers false until the speaker is open. A program that
  // never asks (its sound switched off) never opens one.
  virtual bool speaker_ready() = 0;
  // Starts a continuous tone; a new call changes the pitch.
  virtual void sound(int hz) = 0;
  virtual void nosound() = 0;
  // Waits the given number of milliseconds.
  virtual void delay(int ms) = 0;
  // The bell character was written.
  virtual void bell() = 0;
};

// Thrown out of a platform call when the program must stop at once (a
// terminating signal, a script that ran out of keys); the top of the program
// catches it, so nothing deep inside calls exit().
struct PlatformStop {
  int signal = 0;  // the signal that stopped the program, or 0
};

}  // namespace console
