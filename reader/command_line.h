#pragma once
// The reader's command line: `reader` reads the book in the current
// directory, `reader PATH` the book at PATH (a book directory, or a text or
// EPUB file); --help and --version print and end; --wrap wraps long lines of
// a book directory's chapters; --sound starts a book made from a file with
// its sound cues on; --classic keeps the 80 x 25 screen in any terminal;
// --no-remember keeps no place of a book made from a file between runs;
// --check looks a book directory over instead of reading it; --text writes
// the book's text to standard output instead of showing it. Anything else
// is a usage error (exit code 2, nothing drawn).
// Parsing only reads the words: whether PATH exists is for the caller.

#include <string>
#include <vector>

namespace reader {

struct CommandLine {
  enum class Action { Read, Check, Text, Help, Version, Error };
  Action action = Action::Read;
  std::string book_path = ".";  // the book directory or file to open
  bool wrap = false;            // --wrap: wrap a book directory's long lines too
  bool sound = false;           // --sound: a book made from a file starts with its cues on
  bool classic = false;         // --classic: the 80 x 25 screen whatever the terminal's size
  bool no_remember = false;     // --no-remember: a book made from a file keeps no place between runs
  std::string error;            // one line, for Action::Error

  // Whether the cues are on as the reader starts, before book.cfg's option
  // line: a book directory's book.cfg decides (sound unless it says "no
  // sound"); a book made from a file has no say of its own and is silent
  // unless --sound was given.
  bool sound_at_start(bool book_from_file) const { return sound || !book_from_file; }
};

CommandLine parse_command_line(const std::vector<std::string>& args);

// The text --help prints.
std::string usage_text();

}  // namespace reader
