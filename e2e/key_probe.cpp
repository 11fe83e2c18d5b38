// A small program for the end-to-end tests: it takes the terminal with the
// terminal platform, draws a fixed screen (a framed box in colours, PC glyphs,
// a blinking word, its process id) and then logs every key it reads as
// "#<n> <code>" or "#<n> 0 <scan>", until 'q' is typed twice in a row. After
// a 'd' it sleeps for a minute, to show that a signal cuts a delay short.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "console/console.h"
#include "console/terminal/terminal_platform.h"

namespace {

void draw_test_screen(console::Console& con) {
  con.TEXTBACKGROUND(1);
  con.CLRSCR();
  con.TEXTCOLOR(10);  // light green frame
  con.GOTOXY(11, 2);
  con.write("\xC9" + std::string(58, '\xCD') + "\xBB");
  for (int row = 3; row <= 7; ++row) {
    con.GOTOXY(11, row);
    con.write("\xBA");
    con.GOTOXY(70, row);
    con.write("\xBA");
  }
  con.GOTOXY(11, 8);
  con.write("\xC8" + std::string(58, '\xCD') + "\xBC");
  con.TEXTCOLOR(15);
  con.GOTOXY(13, 3);
  con.write("KEY PROBE \x01 caf\x82 \xDB\xB2\xB1\xB0");
  con.GOTOXY(13, 5);
  con.TEXTCOLOR(14 + 128);  // yellow, blinking
  con.write("BLINK");
  con.TEXTCOLOR(12);  // light red on blue
  con.write(" red");
  con.GOTOXY(1, 9);
  con.TEXTCOLOR(15);
  con.write("pid " + std::to_string(getpid()));
  con.TEXTBACKGROUND(0);
  con.TEXTCOLOR(7);
  con.WINDOW(1, 11, 80, 25);
  con.CLRSCR();
}

int run(console::Console& con) {
  draw_test_screen(con);
  int count = 0;
  bool last_was_q = false;
  for (;;) {
    std::uint8_t code = con.READKEY();
    std::string line = "#" + std::to_string(++count) + " " + std::to_string(code);
    if (code == 0) line += " " + std::to_string(con.READKEY());
    con.writeln(line);
    if (code == 'd') {
      con.writeln("delaying");
      con.DELAY(60'000);
      con.writeln("delay over");
    }
    if (code == 'q' && last_was_q) return 0;
    last_was_q = code == 'q';
  }
}

}  // namespace

int main() {
  console::install_terminal_signal_handlers();
  console::SilentSpeaker speaker;
  int stop_signal = 0;
  int code = 0;
  try {
    console::TerminalPlatform platform(speaker);
    console::Console con(platform);
    code = run(con);
    platform.restore();
  } catch (const console::PlatformStop& stop) {
    stop_signal = stop.signal;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "key_probe: %s\n", e.what());
    return 2;
  }
  console::reraise(stop_signal);
  std::printf("key_probe ended\n");
  return code;
}
