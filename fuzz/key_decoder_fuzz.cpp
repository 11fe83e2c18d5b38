// The terminal's key decoding over arbitrary sequences of what curses hands
// out (function-key codes and wide characters). Decoding is a pure function:
// the same input always gives the same key. No typed character becomes an
// extended key other than Ctrl-@ (the PC's 0, 3), no character outside ASCII
// becomes a control code (it types one to three printable PC characters),
// Ctrl-Z never reaches the program as a key, and every extended key carries
// a scan code.
//
// Input: groups of five bytes, a flag byte (bit 0: a function key; bit 1:
// take the value from a small range near the real codes) and four value
// bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/terminal/key_decoder.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using console::InputKind;
  using console::PcKey;
  while (size >= 5) {
    const bool function_key = (data[0] & 1) != 0;
    std::uint32_t value;
    std::memcpy(&value, data + 1, sizeof value);
    // Curses' key codes lie a little above 256 and wide characters mostly
    // below 0x10000: most values are folded there so the checks see them.
    if (data[0] & 2) value = function_key ? 0400 + value % 0500 : value % 0x10000;
    data += 5;
    size -= 5;

    const console::DecodedInput in = console::decode_input(function_key, value);
    require(in == console::decode_input(function_key, value));
    if (in.kind != InputKind::kKey) {
      require(in.key == PcKey{} && in.more_count == 0);
      continue;
    }
    require(in.more_count <= in.more.size());
    for (std::uint8_t i = 0; i < in.more_count; ++i) require(in.more[i].code >= 32 && in.more[i].code != 127);
    require(in.key != PcKey::character(26));
    if (in.key.is_extended()) require(in.key.scan != 0);
    if (!function_key) {
      if (value >= 128) require(in.key.code >= 32 && in.key.code != 127);
      if (value < 128) require(in.more_count == 0);
      if (in.key.is_extended()) require(value == 0 && in.key.scan == 3);
      if (value >= 32 && value < 127) require(in.key == PcKey::character(static_cast<std::uint8_t>(value)));
    }
  }
  // Every extra escape sequence is bound to a code the decoder turns into a
  // key, or deliberately swallows.
  for (const console::KeySequence& s : console::extra_key_sequences()) {
    require(s.sequence[0] == '\033' && std::strlen(s.sequence) >= 3);
    const console::DecodedInput in = console::decode_input(true, static_cast<std::uint32_t>(s.key_code));
    require(in.kind == InputKind::kKey || in.kind == InputKind::kIgnored);
  }
  return 0;
}
