#include "console/terminal/terminal_type.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace console {

std::string terminal_type_problem(const char* term) {
  if (term == nullptr || *term == '\0') return "the terminal type is not set (TERM is empty)";
  const std::string name = term;
  int found = 0;
  // Reads the terminal's description only; nothing is sent to it.
  if (setupterm(term, STDOUT_FILENO, &found) != OK) {
    // The description is a file: with no descriptor free it cannot be read,
    // which says nothing about the type.
    const int probe = dup(STDERR_FILENO);
    const int probe_error = errno;
    if (probe >= 0) close(probe);
    if (probe < 0 && (probe_error == EMFILE || probe_error == ENFILE))
      return std::string("cannot read the terminal's description: ") + std::strerror(probe_error);
    return found == -1 ? "no terminal descriptions (terminfo) are installed"
                       : "the terminal type '" + name + "' is unknown";
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool addressable = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!addressable) return "cannot draw on a terminal of type '" + name + "': it cannot move the cursor";
  return {};
}

}  // namespace console
