#pragma once
// Turns what curses' get_wch hands out (a function-key code or a typed wide
// character) into the key a PC keyboard would have given, so the reader sees
// the same codes on any terminal. A pure function: no curses state is touched,
// so it can be tested and fuzzed on its own.

#include <array>
#include <cstdint>
#include <span>

#include "console/pc_key.h"
#include "charset/pc_text.h"

namespace console {

enum class InputKind {
  kIgnored,  // nothing a PC reader would press (mouse, keypad centre, ...)
  kKey,      // a key for the program
  kSuspend,  // Ctrl-Z: the terminal program is to be suspended
  kResize,   // the terminal changed size
};

struct DecodedInput {
  InputKind kind = InputKind::kIgnored;
  PcKey key{};  // the key, or the first of the keys a typed character makes
  // A typed character whose PC text is several characters (an em dash is
  // "--", an ellipsis "...") types them all: the keys after `key`.
  std::uint8_t more_count = 0;
  std::array<PcKey, charset::kLongestPcText - 1> more{};
  friend bool operator==(const DecodedInput&, const DecodedInput&) = default;
};

// `function_key` is true when get_wch returned KEY_CODE_YES, and `value` is
// then a curses KEY_* code; otherwise `value` is the typed character.
DecodedInput decode_input(bool function_key, std::uint32_t value);

// Escape sequences that terminals send for the reader's keys but that the
// terminal description does not always list (Home and End as ESC [ 1 ~ and
// ESC [ 4 ~ inside tmux, rxvt's ESC [ 7 ~, the Linux console's F1-F5, ...).
// Each is bound to the curses KEY_* code that decode_input understands.
struct KeySequence {
  const char* sequence;
  int key_code;
};
std::span<const KeySequence> extra_key_sequences();

}  // namespace console
