#pragma once
// The encoding of a text file, judged from a sample of its bytes: UTF-8
// (plain ASCII included), the PC's own code page 437, or another
// single-byte encoding such as Windows-1252, ISO-8859-1, ISO-8859-15 or code
// page 850, which is read through a table of what each byte stands for.
// A file in a wide Unicode form (UTF-16, UTF-32) is recognised from its
// first bytes and converted to UTF-8 before it is read.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/line_rules.h"

namespace text {

struct Encoding {
  enum class Kind {
    kUtf8,        // UTF-8 or ASCII: read as it stands
    kPc,          // code page 437: every byte is a PC character
    kSingleByte,  // another single-byte encoding, converted through `table`
  };
  Kind kind = Kind::kUtf8;
  std::string name;                            // the encoding's name ("WINDOWS-1252")
  std::shared_ptr<const ByteCodeTable> table;  // for kSingleByte: each byte's code point
};

// The encoding a sample (the file's first bytes, or several stretches of
// it) is written in. A sample cut inside a UTF-8 sequence still counts as
// UTF-8. A file in no single-byte encoding that can be converted reads as
// code page 437 bytes.
Encoding detect_encoding(std::string_view sample);

// The code point of each byte in the named encoding (as iconv names it), or
// null when the encoding is not a single-byte one that iconv knows.
std::shared_ptr<const ByteCodeTable> byte_code_table(const std::string& name);

// A text in a wide Unicode form: UTF-16 in either byte order, with a
// byte-order mark or known by the NUL bytes its ASCII characters hold, or
// UTF-32 with a byte-order mark.
struct WideText {
  const char* encoding;     // as iconv names it: "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"
  std::size_t mark_bytes;   // the byte-order mark's length: 0, 2 or 4
  std::size_t unit_bytes;   // one code unit's length: 2 or 4
};

// The wide form a file whose first bytes are `head` is in, or none. A head
// with a NUL character (two or four NUL bytes at a code unit's place) is
// no text in any form.
std::optional<WideText> wide_text(std::string_view head);

// Writes the file open on `from`, in the wide form `wide`, as UTF-8 to
// `to`, a chunk at a time; a code unit that is no character (a lone
// surrogate, a cut end) becomes U+FFFD. Gives 0, or the errno of the read
// or write that failed.
int convert_wide_text(int from, const WideText& wide, int to);

// The line rules a file in `encoding` is read by.
void apply_encoding(const Encoding& encoding, LineRules& rules);

// A line of a file read by `rules` (without its line end) as UTF-8, every
// letter as the file has it: through the encoding's table, or kept as it
// stands where it is UTF-8, else its bytes read as the PC characters the
// reader shows.
std::string utf8_of_line(std::string_view line, const LineRules& rules);

}  // namespace text
