#pragma once
// The reader's four speaker cues and the switch that silences them: a key
// click, three rising tones, a rising and a falling sweep. Each cue plays to
// completion on the caller's thread and ends with the speaker off. With the
// sound switched off, or with no speaker open to hear it on (no audio
// device, or one still being opened), a cue starts no tone and spends no
// time: its delays are there only to let the tones sound.

#include "console/console.h"

namespace music {

class Music {
 public:
  explicit Music(console::Console& con) : con_(con) {}

  bool MUSICON = true;  // the sound switch: false and every cue is silent
  // MUSICON as the reader starts, before book.cfg's option line may turn it
  // off: true for a book directory; for a book made from a file, on only
  // when the command line asked for sound.
  bool on_at_start = true;
  // The loop counter of the sweeps; PINK's last tone is taken from the value
  // its click loop leaves behind.
  int SOUNDCOUNT = 0;

  // The key click: a sweep 300-3000 Hz with no delay, 3 ms, then 50 Hz for
  // 20 ms.
  void PINK();
  // Three rising tones of 80 ms: 1000, 2000 and 4000 Hz; a page shown on
  // entering a chapter, a search match.
  void TWINKLE();
  // The rising sweep 100-6000 Hz in 100 Hz steps of 5, 3, 2 and 3 ms.
  void SOUNDUP();
  // The falling sweep 6000-100 Hz in 100 Hz steps of 3, 2, 3 and 2 ms.
  void SOUNDDOWN();

 private:
  // True when a cue is to sound: the switch is on and the speaker open. With
  // the switch off the speaker is not asked, so it is never opened.
  bool heard();
  // Plays SOUNDCOUNT * 100 Hz for each count from `first` to `last` (either
  // direction), each step held `ms` milliseconds.
  void sweep(int first, int last, int ms);

  console::Console& con_;  // plays the tones and spends the delays
};

}  // namespace music
