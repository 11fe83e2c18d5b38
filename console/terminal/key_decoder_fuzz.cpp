// Fuzzes decode_input with arbitrary function-key codes and characters: it
// must never crash, never hand out Ctrl-Z as a key, and never turn a
// non-ASCII character into an ASCII or control code.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  while (size >= 5) {
    const bool function_key = (data[0] & 1) != 0;
    std::uint32_t value;
    std::memcpy(&value, data + 1, sizeof value);
    data += 5;
    size -= 5;
    const console::DecodedInput in = console::decode_input(function_key, value);
    if (in.kind != console::InputKind::kKey) continue;
    if (in.key == console::PcKey::character(26)) std::abort();
    if (!function_key && value >= 128 && in.key.code < 128) std::abort();
  }
  return 0;
}
