#pragma once
// The reader's command line: `reader` reads the book in the current
// directory, `reader DIR` the book in DIR; --help and --version print and
// end; anything else is a usage error (exit code 2, nothing drawn).

#include <string>
#include <vector>

namespace reader {

struct CommandLine {
  enum class Action { Read, Help, Version, Error };
  Action action = Action::Read;
  std::string book_dir = ".";
  std::string error;  // one line, for Action::Error
};

CommandLine parse_command_line(const std::vector<std::string>& args);

// The text --help prints.
std::string usage_text();

}  // namespace reader
