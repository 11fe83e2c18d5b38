#include "reader/command_line.h"

#include <utility>

namespace reader {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  bool have_path = false;
  bool options_done = false;
  auto only = [](CommandLine::Action action, std::string why = {}) {
    CommandLine ended;
    ended.action = action;
    ended.error = std::move(why);
    return ended;
  };
  for (const std::string& arg : args) {
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      return only(CommandLine::Action::Help);
    } else if (!options_done && (arg == "--version" || arg == "-V")) {
      return only(CommandLine::Action::Version);
    } else if (!options_done && arg == "--wrap") {
      line.wrap = true;
    } else if (!options_done && arg == "--check") {
      line.action = CommandLine::Action::Check;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      return only(CommandLine::Action::Error, "unknown option '" + arg + "'");
    } else if (have_path) {
      return only(CommandLine::Action::Error, "only one book may be given");
    } else {
      line.book_path = arg;
      have_path = true;
    }
  }
  return line;
}

std::string usage_text() {
  return "Usage: reader [DIR]\n"
         "       reader FILE\n"
         "Reads the book in DIR (default: the current directory): a book.cfg and\n"
         "one text file per chapter, shown full screen in an 80 x 25 terminal.\n"
         "A FILE is read as a book too: an EPUB, or a plain text file whose\n"
         "chapters are found by their headings (long lines wrapped).\n"
         "\n"
         "Options:\n"
         "  --wrap         wrap the long lines of a book directory's chapters too\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and exit\n"
         "\n"
         "Keys in the chapter menu: Up, Down, Enter; Esc quits.\n"
         "Keys while reading:\n"
         "  Up/Down, PgUp/PgDn, Home/End   scroll (also H, Ctrl-E / Ctrl-X, I, Ctrl-R, G, O)\n"
         "  1 ... 9                        scroll by itself, slow to fast; any other key stops\n"
         "  S or Ctrl-Q F                  search for a word or phrase\n"
         "  P                              print the chapter (Y to confirm)\n"
         "  F1 or J                        help\n"
         "  F3-F10, Left/Right             change the colours\n"
         "  T                              sound off/on\n"
         "  Esc, Q or Ctrl-K X             back to the chapter menu\n"
         "\n"
         "See reader(1) for the book.cfg format.\n";
}

}  // namespace reader
