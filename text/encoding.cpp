#include "text/encoding.h"

#include <iconv.h>
#include <uchardet/uchardet.h>
#include <utf8proc.h>

#include <cctype>
#include <cstring>

#include "text/utf8_decode.h"

namespace text {
namespace {

// True when the sample is UTF-8, allowing a sequence cut off by its end.
bool is_utf8(std::string_view sample) {
  Utf8Decoder decoder;
  for (char c : sample) {
    if (decoder.feed(static_cast<std::uint8_t>(c)) == Utf8Decoder::Step::kInvalid) return false;
  }
  return true;
}

std::string detected_name(std::string_view sample) {
  uchardet_t detector = uchardet_new();
  std::string name;
  if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
    uchardet_data_end(detector);
    name = uchardet_get_charset(detector);
  }
  uchardet_delete(detector);
  return name;
}

constexpr const char* kCodePage437 = "IBM437";

// A byte that may be part of a word: an ASCII letter or any byte above ASCII.
bool in_word(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }

bool is_letter(char32_t code_point) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code_point))) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

// How well the sample reads in an encoding: a byte above ASCII inside a
// word should be a letter itself, and a small one between small letters (the accent inside a word), never a
// symbol or a control. The detector alone cannot tell the PC code pages
// from Windows-1252, nor ISO-8859-15 from -1; this tells them apart.
long plausibility(std::string_view sample, const ByteCodeTable& table) {
  long score = 0;
  for (std::size_t i = 1; i + 1 < sample.size(); ++i) {
    const auto byte = static_cast<unsigned char>(sample[i]);
    if (byte < 0x80) continue;
    const char32_t code_point = table[byte];
    if (code_point < 0xA0 && code_point != U'?') {
      score -= 2;  // a control code: no text holds those
      continue;
    }
    if (!in_word(static_cast<unsigned char>(sample[i - 1])) || !in_word(static_cast<unsigned char>(sample[i + 1])))
      continue;
    // A capital inside a word of small letters is not likely either.
    const bool small_around = std::islower(static_cast<unsigned char>(sample[i - 1])) &&
                              std::islower(static_cast<unsigned char>(sample[i + 1]));
    if (!is_letter(code_point)) {
      score -= 2;
    } else if (small_around && utf8proc_category(static_cast<utf8proc_int32_t>(code_point)) == UTF8PROC_CATEGORY_LU) {
      score -= 1;
    } else {
      score += 2;
    }
  }
  return score;
}

// UTF-32 in the machine's byte order, as iconv writes it.
constexpr const char* kCodePoints = "UTF-32LE";

// The code point one byte stands for, or nothing when the byte alone is
// not a character of the encoding.
bool convert_byte(iconv_t converter, unsigned char byte, char32_t& code_point) {
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[8] = {};
  char* in_at = in;
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) return false;
  if (sizeof out - out_left != 4) return false;
  code_point = static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24));
  return true;
}

}  // namespace

std::shared_ptr<const ByteCodeTable> byte_code_table(const std::string& name) {
  iconv_t converter = iconv_open(kCodePoints, name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto table = std::make_shared<ByteCodeTable>();
  int unmapped = 0;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t code_point = 0;
    if (!convert_byte(converter, static_cast<unsigned char>(byte), code_point)) {
      // A byte the encoding leaves undefined shows as an unknown character.
      code_point = U'?';
      ++unmapped;
    }
    (*table)[static_cast<std::size_t>(byte)] = code_point;
  }
  iconv_close(converter);
  // A multi-byte encoding leaves most high bytes without a meaning alone.
  if (unmapped > 32) return nullptr;
  return table;
}

Encoding detect_encoding(std::string_view sample) {
  if (is_utf8(sample)) return {Encoding::Kind::kUtf8, "UTF-8", nullptr};
  const std::string detected = detected_name(sample);
  if (detected == "UTF-8") return {Encoding::Kind::kUtf8, detected, nullptr};
  // The detector's answer first, so that it wins a tie.
  Encoding best{Encoding::Kind::kPc, kCodePage437, nullptr};
  long best_score = 0;
  bool have_best = false;
  for (const std::string& name : {detected, std::string(kCodePage437), std::string("IBM850"),
                                  std::string("WINDOWS-1252"), std::string("ISO-8859-15")}) {
    auto table = name.empty() ? nullptr : byte_code_table(name);
    if (!table) continue;
    const long score = plausibility(sample, *table);
    if (have_best && score <= best_score) continue;
    const bool pc = name == kCodePage437 || name == "CP437";
    best = {pc ? Encoding::Kind::kPc : Encoding::Kind::kSingleByte, name, pc ? nullptr : std::move(table)};
    best_score = score;
    have_best = true;
  }
  return best;
}

void apply_encoding(const Encoding& encoding, LineRules& rules) {
  rules.pc_bytes = encoding.kind == Encoding::Kind::kPc;
  rules.code = encoding.kind == Encoding::Kind::kSingleByte ? encoding.table : nullptr;
}

}  // namespace text
