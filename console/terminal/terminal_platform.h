#pragma once
// The platform on a real terminal: the screen model drawn with ncursesw on the
// alternate screen, the PC's keys decoded from whatever the terminal sends,
// tones handed to a Speaker and real sleeps for delays.
//
// main wires it up in this order:
//
//   console::install_terminal_signal_handlers();  // before the platform
//   console::SilentSpeaker speaker;               // or the SDL speaker
//   int code = 0, stop_signal = 0;
//   try {
//     console::TerminalPlatform platform(speaker);  // takes the terminal
//     code = run(platform);
//     platform.restore();
//   } catch (const console::PlatformStop& stop) {   // the platform is gone
//     stop_signal = stop.signal;                    // and the terminal back
//   }
//   console::reraise(stop_signal);                  // ends by that signal
//
// A signal whose default action ends the process (a terminating signal such
// as SIGTERM, SIGHUP or SIGINT, or a crash) gives the terminal back and ends
// the process by itself, at once, whatever the program is doing
// (terminal_signals.h).
//
// Keys: Ctrl-Z suspends the program (terminal restored, shell prompt back)
// and `fg` redraws the screen as it was; it is never delivered. Ctrl-C, Ctrl-S
// and Ctrl-Q arrive as keys 3, 19 and 17. While the terminal is too small a
// notice asks for a bigger one and typed keys are dropped, so that nothing
// happens unseen; but Esc or q there throws PlatformStop{0} (the program
// ends with status 0) and Ctrl-C PlatformStop{SIGINT}, the terminal restored
// either way.
//
// Sizes: fitting the terminal (ScreenFit::kFitTerminal), the platform shows
// the program's screen as screen_on_terminal places it, needs a terminal of
// at least 80 x 24, and ends a key wait with PcKey::resized() when the size
// changes, so that the program can draw for the new size. Keeping the 80 x 25
// screen (ScreenFit::kClassic), it centres that screen in a larger terminal,
// leaving the margins in the terminal's own colours, and needs 80 x 25.

#include <termios.h>

#include <array>
#include <cstdio>
#include <deque>

#include "console/platform.h"
#include "console/screen_model.h"
#include "console/terminal/screen_diff.h"
#include "console/terminal/screen_layout.h"
#include "console/terminal/speaker.h"

struct screen;  // curses' SCREEN, kept out of this header with its macros

namespace console {

// Installs the handlers described above (also SIGWINCH, to follow resizes
// while the program sleeps). Call once, before the platform is made.
void install_terminal_signal_handlers();

// Ends the process by `sig` with the default action; call after the terminal
// is restored. Does nothing for 0.
void reraise(int sig);

// What a fatal signal's handler runs once the terminal is back, before the
// process ends (main ends a running lp with it); async-signal-safe calls only.
void set_fatal_signal_cleanup(void (*cleanup)());

// Whether the program's screen follows the terminal's size (see above).
enum class ScreenFit { kFitTerminal, kClassic };

class TerminalPlatform : public Platform {
 public:
  // Takes over the process's terminal (/dev/tty): UTF-8 locale, alternate
  // screen, raw keys. Throws std::runtime_error when there is no terminal or
  // curses does not know its type. Whether the type can be drawn on at all
  // is the caller's to ask first (terminal_type.h), before it starts anything.
  explicit TerminalPlatform(Speaker& speaker, ScreenFit fit = ScreenFit::kClassic);
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // Gives the terminal back as it was found. Safe to call twice; after it,
  // show() does nothing and read_key() throws PlatformStop{0}.
  void restore();

  void show(const ScreenModel& screen) override;
  TerminalSize size() const override;
  bool key_waiting() override;
  PcKey read_key() override;
  bool speaker_ready() override { return speaker_.ready(); }
  void sound(int hz) override { speaker_.sound(hz); }
  void nosound() override { speaker_.nosound(); }
  void delay(int ms) override;
  void bell() override;

 private:
  void take_over();
  // True when the terminal has hung up: its window closed, its line gone.
  bool terminal_hung_up() const;
  bool poll_input(int timeout_ms);
  void follow_resize();
  // Where the model goes on the terminal now, or that it does not fit.
  ScreenLayout current_layout() const;
  void repaint();
  void draw_changes();
  void draw_notice();
  void leave_from_notice(PcKey key);
  void draw_cell(const ScreenModel& screen, int column, int row);
  short pair_for(int fg, int bg);
  void suspend();

  Speaker& speaker_;
  const ScreenFit fit_;      // follow the terminal's size, or keep the 80 x 25 layout
  bool size_changed_ = false;  // a resize not yet reported by read_key (fitting only)
  std::FILE* tty_ = nullptr;
  ::screen* curses_screen_ = nullptr;
  bool active_ = false;
  termios saved_termios_{};
  int colours_ = 0;
  std::array<short, 16 * 8> pairs_{};  // by fg * 8 + bg; 0 = not yet made
  short next_pair_ = 1;
  std::array<wchar_t, 256> glyphs_{};
  ScreenModel model_;   // the program's screen as last shown
  ScreenModel placed_;  // when fitting: model_ placed on the whole terminal
  ShownScreen drawn_;
  ScreenLayout layout_;
  std::deque<PcKey> pending_;
};

}  // namespace console
