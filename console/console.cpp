#include "console/console.h"

namespace console {

void Console::write(std::string_view text) {
  for (int bells = screen_.write(text); bells > 0; --bells) platform_.bell();
}

void Console::writeln(std::string_view text) {
  for (int bells = screen_.writeln(text); bells > 0; --bells) platform_.bell();
}

bool Console::KEYPRESSED() { return pending_scan_.has_value() || platform_.key_waiting(); }

std::uint8_t Console::READKEY() {
  if (pending_scan_) {
    std::uint8_t scan_code = *pending_scan_;
    pending_scan_.reset();
    return scan_code;
  }
  platform_.show(screen_);
  PcKey key = platform_.read_key();
  if (key.is_extended()) pending_scan_ = key.scan;
  return key.code;
}

void Console::DELAY(int ms) {
  platform_.show(screen_);
  platform_.delay(ms);
}

std::string Console::read_line(std::size_t limit) {
  std::string line;
  for (;;) {
    std::uint8_t c = READKEY();
    if (c == 0) {
      READKEY();  // the scan code of an extended key: not part of a line
    } else if (c == 13) {
      writeln();
      return line;
    } else if (c == 8) {
      if (!line.empty()) {
        line.pop_back();
        write("\b \b");
      }
    } else if (c == 27) {
      for (; !line.empty(); line.pop_back()) write("\b \b");
    } else if (c >= 32 && line.size() < limit) {
      line.push_back(static_cast<char>(c));
      write(static_cast<char>(c));
    }
  }
}

}  // namespace console
