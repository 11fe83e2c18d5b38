#pragma once
// The text console the reader draws on, under the names its callers use:
// WINDOW, CLRSCR, GOTOXY, write and write-line, READKEY, SOUND, DELAY. It keeps
// the screen model and forwards waiting, keys and sound to a Platform.
//
// Drawing changes only the model. The screen reaches the terminal when the
// program waits: at each READKEY that has to ask the platform for a key, at
// each DELAY, and where a caller flushes before a slow step (the loading
// notice, the first page shown while the rest of a chapter loads).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/bounded_string.h"
#include "console/platform.h"
#include "console/screen_model.h"

namespace console {

class Console {
 public:
  explicit Console(Platform& platform) : platform_(platform) {}

  // The screen's size in cells: the whole-screen window is (1, 1) to
  // (columns(), rows()).
  int columns() const { return screen_.columns(); }
  int rows() const { return screen_.rows(); }
  // Makes the screen columns x rows, blank, when it is another size; a
  // screen of that size already is left as it is.
  void resize(int columns, int rows) {
    if (columns != screen_.columns() || rows != screen_.rows()) screen_.resize(columns, rows);
  }
  // The terminal's size, as the platform has it now.
  TerminalSize terminal_size() const { return platform_.size(); }
  // Called when the terminal's size has changed, at the next key read, key
  // test or delay; it may redraw the screen for the new size.
  std::function<void()> on_terminal_resize;

  void WINDOW(int x1, int y1, int x2, int y2) { screen_.window(x1, y1, x2, y2); }
  void CLRSCR() { screen_.clrscr(); }
  void GOTOXY(int x, int y) { screen_.gotoxy(x, y); }
  int WHEREX() const { return screen_.wherex(); }
  int WHEREY() const { return screen_.wherey(); }
  std::uint16_t WINDMIN() const { return screen_.windmin(); }
  std::uint16_t WINDMAX() const { return screen_.windmax(); }
  std::uint8_t TEXTATTR() const { return screen_.textattr(); }
  // Only the low byte of a colour reaches the screen.
  void TEXTCOLOR(int c) { screen_.textcolor(static_cast<std::uint8_t>(c & 0xFF)); }
  void TEXTBACKGROUND(int c) { screen_.textbackground(static_cast<std::uint8_t>(c & 0xFF)); }

  void write(std::string_view text);
  void write(char c) { write(std::string_view(&c, 1)); }
  void writeln(std::string_view text = {});

  // Reads a line from the keyboard with echo: Backspace removes the last
  // character, Esc erases the line, Enter ends it, other control keys and
  // extended keys are ignored. Characters beyond `limit` are refused. The
  // echo stays in the cursor's row, left of the window's last column; a
  // longer line scrolls there to show its end.
  std::string read_line(std::size_t limit = 127);

  // True when a key is waiting (the scan code of an extended key counts);
  // never waits and sends nothing out.
  bool KEYPRESSED();
  // Sends the screen out and waits for a key. An extended key gives
  // code::Extended, and the next call gives its scan code at once.
  std::uint8_t READKEY();
  // Starts a continuous tone of `hz`; NOSOUND stops it.
  void SOUND(int hz) { platform_.sound(hz); }
  void NOSOUND() { platform_.nosound(); }
  // Sends the screen out and waits `ms` milliseconds.
  void DELAY(int ms);

  // Sends the screen to the platform now (the program is about to wait or end).
  void flush() { platform_.show(screen_); }

  const ScreenModel& screen() const { return screen_; }
  ScreenModel& screen() { return screen_; }
  Platform& platform() { return platform_; }

 private:
  // Calls on_terminal_resize when the terminal's size is not the one last seen.
  void follow_terminal_size();

  Platform& platform_;                        // the terminal, keys, speaker and clock
  ScreenModel screen_;                        // what the program has drawn
  std::optional<std::uint8_t> pending_scan_;  // the scan code READKEY hands out next
  TerminalSize terminal_seen_ = platform_.size();  // the terminal's size when last looked at
};

}  // namespace console
