/*
 * Each byte either opens a sequence or shifts six more bits into the pending one, and range checks
 * wait until the last byte arrives. The line conversion runs a fresh decoder over its input and
 * falls back to the raw bytes on the first failure.
 */
#include "text/utf8_decode.h"

#include "text/pc_line.h"

namespace text {

Utf8Decoder::Step Utf8Decoder::feed(std::uint8_t byte) {
  if (remaining_ == 0) return start(byte);
  if ((byte & 0xC0) != 0x80) {
    // Drops the partial sequence so the next call starts afresh; the offending byte is consumed,
    // not retried as a lead.
    remaining_ = 0;
    return Step::kInvalid;
  }
  // E2 82 AC builds 0x2, 0x82, then 0x20AC.
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--remaining_ > 0) return Step::kPending;
  // Checked once the sequence is whole: only validity matters, not where in
  // the sequence it failed.
  const bool overlong = code_point_ < smallest_;
  const bool surrogate = code_point_ >= 0xD800 && code_point_ <= 0xDFFF;
  // E0 80 80 yields 0, below 0x800; F4 90 80 80 yields 0x110000, above the limit.
  if (overlong || surrogate || code_point_ > 0x10FFFF) return Step::kInvalid;
  return Step::kCodePoint;
}

Utf8Decoder::Step Utf8Decoder::start(std::uint8_t byte) {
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

std::string pc_text_of_line(std::string_view bytes) {
  Utf8Decoder decoder;
  std::string text;
  PcLineBuilder line(text);
  for (char c : bytes) {
    const Utf8Decoder::Step step = decoder.feed(static_cast<std::uint8_t>(c));
    if (step == Utf8Decoder::Step::kInvalid) return std::string(bytes);
    if (step == Utf8Decoder::Step::kCodePoint) line.add(decoder.code_point(), std::string::npos);
  }
  // Input ending mid-sequence never produced kInvalid, so it is caught here.
  return decoder.mid_sequence() ? std::string(bytes) : text;
}

}  // namespace text
