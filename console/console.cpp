#include "console/console.h"

#include <algorithm>

#include "console/pc_key.h"

namespace console {

void Console::write(std::string_view text) {
  for (int bells = screen_.write(text); bells > 0; --bells) platform_.bell();
}

void Console::writeln(std::string_view text) {
  for (int bells = screen_.writeln(text); bells > 0; --bells) platform_.bell();
}

void Console::follow_terminal_size() {
  const TerminalSize now = platform_.size();
  if (now == terminal_seen_) return;
  terminal_seen_ = now;
  if (on_terminal_resize) on_terminal_resize();
}

bool Console::KEYPRESSED() {
  follow_terminal_size();
  return pending_scan_.has_value() || platform_.key_waiting();
}

std::uint8_t Console::READKEY() {
  if (pending_scan_) {
    std::uint8_t scan_code = *pending_scan_;
    pending_scan_.reset();
    return scan_code;
  }
  for (;;) {
    follow_terminal_size();
    platform_.show(screen_);
    PcKey key = platform_.read_key();
    if (key == PcKey::resized()) continue;
    if (key.is_extended()) pending_scan_ = key.scan;
    return key.code;
  }
}

void Console::DELAY(int ms) {
  platform_.show(screen_);
  platform_.delay(ms);
  follow_terminal_size();
}

std::string Console::read_line(std::size_t limit) {
  // The line is edited in the row it starts on and never reaches the
  // window's last column (a character there would move the cursor to the
  // next row, and on the bottom row scroll the window). A line longer than
  // the room shows its end, so the cursor stays right after the last
  // character typed; every change redraws the field, blanks included, so
  // nothing stale is left behind.
  const int column = WHEREX();
  const int row = WHEREY();
  const int window_width = (WINDMAX() & 0xFF) - (WINDMIN() & 0xFF) + 1;
  const std::size_t room = static_cast<std::size_t>(std::max(window_width - column, 0));
  std::string line;
  std::size_t shown = 0;  // characters of the field drawn so far
  auto redraw = [&] {
    const std::size_t visible = std::min(line.size(), room);
    GOTOXY(column, row);
    write(std::string_view(line).substr(line.size() - visible));
    if (shown > visible) write(std::string(shown - visible, ' '));
    shown = visible;
    GOTOXY(column + static_cast<int>(visible), row);
  };
  for (;;) {
    std::uint8_t c = READKEY();
    if (c == code::Extended) {
      READKEY();  // the scan code of an extended key: not part of a line
    } else if (c == code::Enter) {
      writeln();
      return line;
    } else if (c == code::Backspace) {
      if (!line.empty()) {
        line.pop_back();
        redraw();
      }
    } else if (c == code::Esc) {
      line.clear();
      redraw();
    } else if (c >= code::FirstPrintable && line.size() < limit) {
      line.push_back(static_cast<char>(c));
      redraw();
    }
  }
}

}  // namespace console
