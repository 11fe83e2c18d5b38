#include "text/safe_text.h"

#include <cstdint>

#include "charset/utf8_decode.h"

namespace text {
namespace {

void add_escaped(std::string& out, char32_t code) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[(code >> 4) & 0xF];
  out += kHex[code & 0xF];
}

// One character, decoded; `bytes` is how it stood in the text.
void add_character(std::string& out, char32_t code, std::string_view bytes, Tab tab) {
  switch (code) {
    case 0x1B: out += "\\e"; return;
    case '\t': out += tab == Tab::kKept ? "\t" : "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    default: break;
  }
  const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
  if (control) add_escaped(out, code);
  else out.append(bytes);
}

}  // namespace

std::string safe_to_print(std::string_view outside, Tab tab) {
  std::string out;
  out.reserve(outside.size());
  charset::Utf8Decoder decoder;
  std::size_t start = 0;  // where the next character begins
  while (start < outside.size()) {
    decoder.reset();
    std::size_t at = start;
    charset::Utf8Decoder::Step step = charset::Utf8Decoder::Step::kPending;
    while (at < outside.size() && step == charset::Utf8Decoder::Step::kPending)
      step = decoder.feed(static_cast<std::uint8_t>(outside[at++]));
    if (step == charset::Utf8Decoder::Step::kCodePoint) {
      add_character(out, decoder.code_point(), outside.substr(start, at - start), tab);
      start = at;
    } else {
      // Invalid or cut short: the first byte is escaped, and decoding starts
      // again after it, so a valid character right behind it is kept.
      add_escaped(out, static_cast<std::uint8_t>(outside[start]));
      ++start;
    }
  }
  return out;
}

}  // namespace text
