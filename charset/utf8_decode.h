#pragma once
// UTF-8 checked and decoded one byte at a time, so that a line can be judged
// as a whole while it streams past in read blocks, and a whole line turned
// into the PC (code page 437) text it is shown as.

#include <cstdint>
#include <string>
#include <string_view>

namespace charset {

// Decodes a UTF-8 byte stream. Overlong forms, surrogates, code points above
// U+10FFFF, stray continuation bytes and sequences cut short are invalid.
class Utf8Decoder {
 public:
  enum class Step { kPending, kCodePoint, kInvalid };

  // Takes the next byte. kCodePoint means code_point() now holds a complete
  // character; kInvalid means the bytes so far are not UTF-8.
  Step feed(std::uint8_t byte);
  char32_t code_point() const { return code_point_; }
  // True while a multi-byte sequence waits for more bytes: a line ending
  // here ends in a truncated sequence.
  bool mid_sequence() const { return remaining_ != 0; }
  void reset() { remaining_ = 0; }

 private:
  Step start(std::uint8_t byte);

  char32_t code_point_ = 0;
  char32_t smallest_ = 0;  // the least code point the sequence may encode
  int remaining_ = 0;      // continuation bytes still to come
};

// Inline: the scans that measure and map text feed it every byte.
inline Utf8Decoder::Step Utf8Decoder::feed(std::uint8_t byte) {
  if (remaining_ == 0) return start(byte);
  if ((byte & 0xC0) != 0x80) {
    remaining_ = 0;
    return Step::kInvalid;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--remaining_ > 0) return Step::kPending;
  // Checked once the sequence is whole: only validity matters, not where in
  // the sequence it failed.
  const bool overlong = code_point_ < smallest_;
  const bool surrogate = code_point_ >= 0xD800 && code_point_ <= 0xDFFF;
  if (overlong || surrogate || code_point_ > 0x10FFFF) return Step::kInvalid;
  return Step::kCodePoint;
}

inline Utf8Decoder::Step Utf8Decoder::start(std::uint8_t byte) {
  if (byte < 0x80) {
    code_point_ = byte;
    return Step::kCodePoint;
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    code_point_ = byte & 0x1F;
    smallest_ = 0x80;
    remaining_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    code_point_ = byte & 0x0F;
    smallest_ = 0x800;
    remaining_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    code_point_ = byte & 0x07;
    smallest_ = 0x10000;
    remaining_ = 3;
  } else {
    // A continuation byte without a lead, C0/C1 (always overlong) or F5-FF.
    return Step::kInvalid;
  }
  return Step::kPending;
}

// One character decoded from `text` at `at`: its code point and its bytes,
// or a size of 0 when the bytes there are not one valid UTF-8 sequence.
struct DecodedCharacter {
  char32_t code_point;  // the character, when size > 0
  std::size_t size;     // bytes it takes (1-4), or 0 when invalid
};
inline DecodedCharacter decode_at(std::string_view text, std::size_t at) {
  Utf8Decoder decoder;
  for (std::size_t i = at; i < text.size(); ++i) {
    const Utf8Decoder::Step step = decoder.feed(static_cast<std::uint8_t>(text[i]));
    if (step == Utf8Decoder::Step::kCodePoint) return {decoder.code_point(), i + 1 - at};
    if (step == Utf8Decoder::Step::kInvalid) break;
  }
  return {0, 0};
}

// A whole line as the PC text it reads as: decoded when it is valid UTF-8,
// its bytes unchanged otherwise (the same choice the text line file makes).
std::string pc_text_of_line(std::string_view bytes);

}  // namespace charset
