#pragma once
// UTF-8 checked and decoded one byte at a time, so that a line can be judged
// as a whole while it streams past in read blocks, and a whole line turned
// into the PC (code page 437) text it is shown as.

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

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

// A whole line as the PC text it reads as: decoded when it is valid UTF-8,
// its bytes unchanged otherwise (the same choice the text line file makes).
std::string pc_text_of_line(std::string_view bytes);

}  // namespace text
