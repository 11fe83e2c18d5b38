#include "text/encoding.h"

#include <iconv.h>
#include <unistd.h>
#include <uchardet/uchardet.h>
#include <utf8proc.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "charset/pc_text.h"
#include "charset/pc_utf8.h"
#include "base/read_fully.h"
#include "base/write_fully.h"
#include "charset/utf8_decode.h"

namespace text {
namespace {

// True when the sample is UTF-8, allowing a sequence cut off by its end.
bool is_utf8(std::string_view sample) {
  charset::Utf8Decoder decoder;
  for (char c : sample) {
    if (decoder.feed(static_cast<std::uint8_t>(c)) == charset::Utf8Decoder::Step::kInvalid) return false;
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


// The typographer's punctuation that Windows-1252 keeps in 0x91-0x97 and
// 0x85: single and double curly quotes, the bullet, the en and em dashes
// and the ellipsis. It stands inside words ("won’t", "you—how") as often
// as a letter does.
bool is_typographic_punctuation(char32_t code_point) {
  switch (code_point) {
    case U'\u2018': case U'\u2019': case U'\u201C': case U'\u201D':
    case U'\u2022': case U'\u2013': case U'\u2014': case U'\u2026':
      return true;
    default:
      return false;
  }
}

// A letter that Central European languages write and the Western ones do
// not: the Latin letters with caron, ogonek, double acute, stroke, breve
// or dot above (U+0100-U+017F), and the Romanian comma letters; not the
// ones Windows-1252 and ISO-8859-15 hold too (Œ œ Š š Ž ž Ÿ).
bool is_central_european_letter(char32_t code_point) {
  switch (code_point) {
    case U'\u0152': case U'\u0153': case U'\u0160': case U'\u0161':
    case U'\u0178': case U'\u017D': case U'\u017E':
      return false;
    default:
      return (code_point >= 0x100 && code_point <= 0x17F) || (code_point >= 0x218 && code_point <= 0x21B);
  }
}

// How a sample reads in one encoding.
struct Reading {
  long score = 0;                // the letter-shape score: higher reads better
  long central_european = 0;     // bytes read as Central European letters
};

// How well the sample reads in an encoding: a byte above ASCII inside a
// word should be a letter itself, or the typographer's punctuation, and a
// small letter between small letters (the accent inside a word), never a
// symbol or a control. The detector alone cannot tell the PC code pages
// from Windows-1252, nor ISO-8859-15 from -1; this tells them apart.
Reading read_in(std::string_view sample, const ByteCodeTable& table) {
  Reading reading;
  for (std::size_t i = 1; i + 1 < sample.size(); ++i) {
    const auto byte = static_cast<unsigned char>(sample[i]);
    if (byte < 0x80) continue;
    const char32_t code_point = table[byte];
    if (code_point < 0xA0 && code_point != U'?') {
      reading.score -= 2;  // a control code: no text holds those
      continue;
    }
    if (is_central_european_letter(code_point)) ++reading.central_european;
    if (!in_word(static_cast<unsigned char>(sample[i - 1])) || !in_word(static_cast<unsigned char>(sample[i + 1])))
      continue;
    // A capital inside a word of small letters is not likely either.
    const bool small_around = std::islower(static_cast<unsigned char>(sample[i - 1])) &&
                              std::islower(static_cast<unsigned char>(sample[i + 1]));
    if (is_typographic_punctuation(code_point)) {
      reading.score += 2;
    } else if (!charset::is_letter(code_point)) {
      reading.score -= 2;
    } else if (small_around && utf8proc_category(static_cast<utf8proc_int32_t>(code_point)) == UTF8PROC_CATEGORY_LU) {
      reading.score -= 1;
    } else {
      reading.score += 2;
    }
  }
  return reading;
}

// How much better another reading must score than the detector's before it
// overrules it: more than a tie, less than one character that reads plainly
// better (a letter where the detector's reading has a capital inside a word
// of small letters scores 3 more; one where it has a symbol, 4).
constexpr long kOverruleMargin = 2;

// A Central European language writes one of its own letters in every few
// words (Hungarian, the sparsest, about one letter in a hundred). A reading
// with fewer than one in this many ASCII letters is a Western text with a
// few accented names, which the detector took for Central European.
constexpr long kLettersPerCentralEuropeanLetter = 400;

long ascii_letters(std::string_view sample) {
  return std::count_if(sample.begin(), sample.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// True when the text plainly contradicts a reading without another reading
// to compare: its Central European letters are too rare for a Central
// European text.
bool contradicted(const Reading& reading, long letters) {
  return reading.central_european > 0 && reading.central_european * kLettersPerCentralEuropeanLetter < letters;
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
  code_point = static_cast<char32_t>(out[0]) | (static_cast<char32_t>(out[1]) << 8) |
               (static_cast<char32_t>(out[2]) << 16) | (static_cast<char32_t>(out[3]) << 24);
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
  const long letters = ascii_letters(sample);
  // The detector's answer first, with a head start of kOverruleMargin
  // unless the text contradicts it; among the others the first best wins.
  Encoding best{Encoding::Kind::kPc, kCodePage437, nullptr};
  long best_score = 0;
  bool have_best = false;
  for (const std::string& name : {detected, std::string(kCodePage437), std::string("IBM850"),
                                  std::string("WINDOWS-1252"), std::string("ISO-8859-15")}) {
    auto table = name.empty() ? nullptr : byte_code_table(name);
    if (!table) continue;
    const Reading reading = read_in(sample, *table);
    long score = reading.score;
    // Contradicted, it loses a tie instead.
    if (!have_best && name == detected) score += contradicted(reading, letters) ? -1 : kOverruleMargin;
    if (have_best && score <= best_score) continue;
    const bool pc = name == kCodePage437 || name == "CP437";
    best = {pc ? Encoding::Kind::kPc : Encoding::Kind::kSingleByte, name, pc ? nullptr : std::move(table)};
    best_score = score;
    have_best = true;
  }
  return best;
}

std::optional<WideText> wide_text(std::string_view head) {
  const auto starts = [&](std::string_view mark) { return head.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  if (starts("\xFF\xFE\0\0"sv)) return WideText{"UTF-32LE", 4, 4};
  if (starts("\0\0\xFE\xFF"sv)) return WideText{"UTF-32BE", 4, 4};
  if (starts("\xFF\xFE"sv)) return WideText{"UTF-16LE", 2, 2};
  if (starts("\xFE\xFF"sv)) return WideText{"UTF-16BE", 2, 2};
  // Without a mark: the high byte of an ASCII character is NUL, and text
  // has no NUL characters. Most lines hold ASCII blanks and line ends.
  std::size_t zero_low = 0;   // code units whose first byte is NUL
  std::size_t zero_high = 0;  // code units whose second byte is NUL
  const std::size_t units = head.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const bool first = head[2 * i] == '\0';
    const bool second = head[2 * i + 1] == '\0';
    if (first && second) return std::nullopt;
    zero_low += first;
    zero_high += second;
  }
  // A tenth of the characters ASCII, and the other byte order almost never.
  const auto pattern = [&](std::size_t zeros, std::size_t others) { return zeros * 10 >= units && others * 50 <= zeros; };
  if (units >= 2 && pattern(zero_high, zero_low)) return WideText{"UTF-16LE", 0, 2};
  if (units >= 2 && pattern(zero_low, zero_high)) return WideText{"UTF-16BE", 0, 2};
  return std::nullopt;
}

namespace {

// Converts as much of `in` as holds whole characters, appending UTF-8 to
// `out`; gives how many bytes of `in` it took. With `last`, a cut end is
// taken too (as U+FFFD).
std::size_t convert_some(iconv_t converter, const WideText& wide, std::string_view in, bool last, std::string& out) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  char* in_at = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char buffer[16384];
  while (in_left > 0) {
    char* out_at = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t done = iconv(converter, &in_at, &in_left, &out_at, &out_left);
    out.append(buffer, static_cast<std::size_t>(out_at - buffer));
    if (done != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL && !last) break;  // a character cut by the chunk's end: the next call has it
    // No character here (or a cut end at the file's end): one code unit
    // becomes U+FFFD.
    out += kReplacement;
    const std::size_t skip = std::min(in_left, wide.unit_bytes);
    in_at += skip;
    in_left -= skip;
  }
  return in.size() - in_left;
}

}  // namespace

int convert_wide_text(int from, const WideText& wide, int to) {
  iconv_t converter = iconv_open("UTF-8", wide.encoding);
  if (converter == reinterpret_cast<iconv_t>(-1)) return errno;
  constexpr std::size_t kChunk = 256 << 10;
  std::string chunk(kChunk, '\0');
  std::size_t held = 0;  // unconverted bytes left at the chunk's start
  std::uint64_t at = wide.mark_bytes;
  std::string out;
  int error = 0;
  for (;;) {
    const ssize_t got = base::read_fully(from, chunk.data() + held, kChunk - held, at);
    if (got < 0) {
      error = errno;
      break;
    }
    at += static_cast<std::uint64_t>(got);
    held += static_cast<std::size_t>(got);
    const bool last = static_cast<std::size_t>(got) < kChunk - (held - static_cast<std::size_t>(got));
    out.clear();
    const std::size_t taken = convert_some(converter, wide, std::string_view(chunk.data(), held), last, out);
    if ((error = base::write_fully(to, out)) != 0 || last) break;
    chunk.erase(0, taken);
    chunk.resize(kChunk, '\0');
    held -= taken;
  }
  iconv_close(converter);
  return error;
}

void apply_encoding(const Encoding& encoding, LineRules& rules) {
  rules.pc_bytes = encoding.kind == Encoding::Kind::kPc;
  rules.code = encoding.kind == Encoding::Kind::kSingleByte ? encoding.table : nullptr;
}

std::string utf8_of_line(std::string_view line, const LineRules& rules) {
  if (!rules.code) {
    if (!rules.pc_bytes) {
      charset::Utf8Decoder decoder;
      bool valid = true;
      for (char c : line) valid = valid && decoder.feed(static_cast<std::uint8_t>(c)) != charset::Utf8Decoder::Step::kInvalid;
      if (valid && !decoder.mid_sequence()) return std::string(line);
    }
    return charset::utf8_of_pc_text(line);
  }
  std::string out;
  for (char c : line) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      std::uint8_t bytes[4];
      const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>((*rules.code)[byte]), bytes);
      out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    }
  }
  return out;
}

}  // namespace text
