// The program's command line: its options and the book path (command_line.h).

#include "reader/command_line.h"

#include <algorithm>
#include <utility>

#include "reader/user_text.h"

namespace reader {

// Reads the words once, left to right. Help, Version or an error ends the walk on the spot, so the
// earliest of them decides: "--help --bogus" gives Help, "--bogus --help" gives Error.
CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  bool have_path = false;
  bool options_done = false;
  // Starts from a fresh CommandLine, so a path or option gathered before the early end is dropped
  // and the result carries just the action and its error text.
  auto only = [](CommandLine::Action action, std::string why = {}) {
    CommandLine ended;
    ended.action = action;
    ended.error = std::move(why);
    return ended;
  };
  for (const std::string& arg : args) {
    // After this word the option branches are shut off, so "-- --wrap" opens a book named
    // "--wrap", and a second "--" is itself taken as the path.
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      return only(CommandLine::Action::Help);
    } else if (!options_done && (arg == "--version" || arg == "-V")) {
      return only(CommandLine::Action::Version);
    } else if (!options_done && arg == "--wrap") {
      line.wrap = true;
    } else if (!options_done && arg == "--sound") {
      line.sound = true;
    } else if (!options_done && arg == "--classic") {
      line.classic = true;
    } else if (!options_done && arg == "--no-remember") {
      line.no_remember = true;
    } else if (!options_done && arg == "--check") {
      // Check and Text share the one action field, so the later word wins: "--check --text" ends
      // as Text.
      line.action = CommandLine::Action::Check;
    } else if (!options_done && arg == "--text") {
      line.action = CommandLine::Action::Text;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      // A lone "-" or an empty word is too short for this branch and goes on to be the book path.
      return only(CommandLine::Action::Error, "unknown option '" + arg + "'");
    } else if (have_path) {
      return only(CommandLine::Action::Error, "only one book may be given");
    } else {
      line.book_path = arg;
      // book_path starts as "." and so cannot tell whether a path was given; with the flag,
      // "reader . other" is still refused.
      have_path = true;
    }
  }
  return line;
}

namespace {

// "  WORDS  MEANING" lines for one section of the user text, the meanings of
// every section lined up two columns after the longest WORDS.
std::string user_text_rows(std::string_view section) {
  // Measured over the whole user text, not just this section, so that the separate tables of the
  // help text share one column.
  std::size_t widest = 0;
  for (const UserTextLine& line : built_in_user_text()) widest = std::max(widest, line.words.size());
  std::string rows;
  for (const UserTextLine& line : user_text_section(built_in_user_text(), section)) {
    std::string row = "  " + line.words;
    // The 4 is the two leading blanks plus the gap of two: with a longest WORDS of 10, a row is
    // filled to 14 and its meaning starts in column 15.
    row.resize(widest + 4, ' ');
    rows += row + line.meaning + "\n";
  }
  return rows;
}

}  // namespace

std::string usage_text() {
  return "Usage: reader [DIR]\n"
         "       reader FILE\n" +
         user_text_rows("usage") +
         "A book is a directory holding a book.cfg and one text file per chapter,\n"
         "shown full screen in a terminal of at least 80 x 24. A FILE is read as a\n"
         "book too:\n"
         "an EPUB, or a plain text file whose chapters are found by their headings\n"
         "(long lines wrapped).\n"
         "\n"
         "Options:\n" +
         user_text_rows("options") +
         "\n"
         "Keys in the chapter menu:\n" +
         user_text_rows("menu keys") +
         "\n"
         "Keys while reading a chapter (letters in either case):\n" +
         user_text_rows("viewer keys") +
         "\n"
         "See reader(1) for the book.cfg format.\n";
}

}  // namespace reader
