#include "reader/command_line.h"

#include <sys/stat.h>

namespace reader {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  bool have_dir = false;
  bool options_done = false;
  for (const std::string& arg : args) {
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      return CommandLine{CommandLine::Action::Help, ".", {}};
    } else if (!options_done && (arg == "--version" || arg == "-V")) {
      return CommandLine{CommandLine::Action::Version, ".", {}};
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      return CommandLine{CommandLine::Action::Error, ".", "unknown option '" + arg + "'"};
    } else if (have_dir) {
      return CommandLine{CommandLine::Action::Error, ".", "only one book directory may be given"};
    } else {
      line.book_dir = arg;
      have_dir = true;
    }
  }
  struct stat info {};
  if (have_dir && (stat(line.book_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
    return CommandLine{CommandLine::Action::Error, ".", "'" + line.book_dir + "' is not a directory"};
  return line;
}

std::string usage_text() {
  return "Usage: reader [DIR]\n"
         "Reads the book in DIR (default: the current directory): a book.cfg and\n"
         "one text file per chapter, shown full screen in an 80 x 25 terminal.\n"
         "\n"
         "Options:\n"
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
