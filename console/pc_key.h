#pragma once
// One key as the PC keyboard delivers it: an ordinary key is its character
// code; an extended key (arrows, page keys, function keys) is code 0 with its
// scan code, which READKEY hands out as a second character.

#include <cstdint>

namespace console {

struct PcKey {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;

  static constexpr PcKey character(std::uint8_t c) { return PcKey{c, 0}; }
  static constexpr PcKey extended(std::uint8_t scan_code) { return PcKey{0, scan_code}; }
  // Not a key: the terminal's size changed while the program waited for one.
  // No key sends scan code 255.
  static constexpr PcKey resized() { return PcKey{0, 0xFF}; }
  constexpr bool is_extended() const { return code == 0; }  // code::Extended
  friend constexpr bool operator==(PcKey, PcKey) = default;
};

// Character codes of the keys the reader tests for by code; a Ctrl-letter
// key gives the letter's code less 64 (Ctrl-E is 5).
namespace code {
constexpr std::uint8_t Extended = 0;  // the first code of an extended key; its scan code follows
constexpr std::uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27;
constexpr std::uint8_t FirstPrintable = 32;  // codes below it are control keys
constexpr std::uint8_t ctrl(char letter) { return static_cast<std::uint8_t>(letter & 0x1F); }
}  // namespace code

// Scan codes of the extended keys the reader knows. They share their values
// with character codes (Up is 'H', PgDn is 'Q'): a key loop tells them apart
// only by reading the scan code after a code::Extended.
namespace scan {
constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66,
                       F9 = 67, F10 = 68, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77,
                       End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83, F11 = 133, F12 = 134;
}  // namespace scan

namespace keys {
constexpr PcKey Enter = PcKey::character(code::Enter);
constexpr PcKey Esc = PcKey::character(code::Esc);
constexpr PcKey Backspace = PcKey::character(code::Backspace);
constexpr PcKey Tab = PcKey::character(code::Tab);
constexpr PcKey F1 = PcKey::extended(scan::F1), F3 = PcKey::extended(scan::F3),
                F4 = PcKey::extended(scan::F4), F5 = PcKey::extended(scan::F5),
                F6 = PcKey::extended(scan::F6), F7 = PcKey::extended(scan::F7),
                F8 = PcKey::extended(scan::F8), F9 = PcKey::extended(scan::F9),
                F10 = PcKey::extended(scan::F10);
constexpr PcKey Home = PcKey::extended(scan::Home), Up = PcKey::extended(scan::Up),
                PgUp = PcKey::extended(scan::PgUp), Left = PcKey::extended(scan::Left),
                Right = PcKey::extended(scan::Right), End = PcKey::extended(scan::End),
                Down = PcKey::extended(scan::Down), PgDn = PcKey::extended(scan::PgDn);
constexpr PcKey ctrl(char letter) { return PcKey::character(code::ctrl(letter)); }
}  // namespace keys

}  // namespace console
