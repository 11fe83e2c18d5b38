/*
 * Decodes and maps in one pass, abandoning the mapped text at the first invalid sequence.
 */
#include "charset/utf8_decode.h"

#include "charset/pc_line.h"

namespace charset {

std::string pc_text_of_line(std::string_view bytes) {
  Utf8Decoder decoder;
  std::string text;
  PcLineBuilder line(text);
  for (char c : bytes) {
    const Utf8Decoder::Step step = decoder.feed(static_cast<std::uint8_t>(c));
    if (step == Utf8Decoder::Step::kInvalid) return std::string(bytes);
    if (step == Utf8Decoder::Step::kCodePoint) line.add(decoder.code_point(), std::string::npos);
  }
  // A trailing lone 0xC3 only yields kPending, so truncation is caught here.
  return decoder.mid_sequence() ? std::string(bytes) : text;
}

}  // namespace charset
