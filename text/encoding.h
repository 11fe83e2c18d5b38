#pragma once
// The encoding of a text file, judged from a sample of its bytes: UTF-8
// (plain ASCII included), the PC's own code page 437, or another
// single-byte encoding such as Windows-1252, ISO-8859-1, ISO-8859-15 or code
// page 850, which is read through a table of what each byte stands for.

#include <memory>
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

// The line rules a file in `encoding` is read by.
void apply_encoding(const Encoding& encoding, LineRules& rules);

}  // namespace text
