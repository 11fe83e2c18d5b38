/*
 * Plays short sound effects by stepping the console speaker through frequencies; each effect does
 * nothing unless heard() holds, and ends by silencing the speaker.
 */
#include "music/music.h"

namespace music {

bool Music::heard() { return MUSICON && con_.platform().speaker_ready(); }

void Music::PINK() {
  if (!heard()) return;
  for (SOUNDCOUNT = 1; SOUNDCOUNT <= 10; ++SOUNDCOUNT) con_.SOUND(SOUNDCOUNT * 300);
  // The for loop ends at 11, which would make the closing tone 55 Hz instead of 50.
  SOUNDCOUNT = 10;  // the counter as the loop left it
  con_.DELAY(3);
  con_.SOUND(SOUNDCOUNT * 5);
  con_.DELAY(20);
  con_.NOSOUND();
}

void Music::TWINKLE() {
  if (!heard()) return;
  for (int hz : {1000, 2000, 4000}) {
    con_.SOUND(hz);
    con_.DELAY(80);
  }
  con_.NOSOUND();
}

// Both ends are played, and their order sets the direction; the speaker is left sounding, so the
// caller must finish with NOSOUND.
void Music::sweep(int first, int last, int ms) {
  int step = first <= last ? 1 : -1;
  for (SOUNDCOUNT = first;; SOUNDCOUNT += step) {
    con_.SOUND(SOUNDCOUNT * 100);
    con_.DELAY(ms);
    if (SOUNDCOUNT == last) break;
  }
}

void Music::SOUNDUP() {
  if (!heard()) return;
  sweep(1, 9, 5);
  sweep(10, 20, 3);
  sweep(21, 50, 2);
  sweep(51, 60, 3);
  con_.NOSOUND();
}

void Music::SOUNDDOWN() {
  if (!heard()) return;
  sweep(60, 51, 3);
  sweep(50, 21, 2);
  sweep(20, 10, 3);
  sweep(9, 1, 2);
  con_.NOSOUND();
}

}  // namespace music
