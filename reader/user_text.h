#pragma once
// The reader's options and keys as written once in docs/user-text.txt: lines
// of "WORDS | WHAT THEY DO" under [section] headings. --help is built from
// them, and a test holds README.md and the manual page to the same lines.

#include <string>
#include <string_view>
#include <vector>

namespace reader {

struct UserTextLine {
  std::string section;  // the [section] it stands under: "options", "viewer keys", ...
  std::string words;    // what the user types: "-h, --help", "PgUp, I, Ctrl-R"
  std::string meaning;  // what it does, one short line
  friend bool operator==(const UserTextLine&, const UserTextLine&) = default;
};

// The lines of a text in that form, in order; blank lines and # comments are
// skipped. A line that has no " | " is an error, named in the exception.
std::vector<UserTextLine> parse_user_text(std::string_view text);

// The lines built into the program (docs/user-text.txt at build time).
const std::vector<UserTextLine>& built_in_user_text();

// The lines of one section, in order.
std::vector<UserTextLine> user_text_section(const std::vector<UserTextLine>& lines, std::string_view section);

}  // namespace reader
