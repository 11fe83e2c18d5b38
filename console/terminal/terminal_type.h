#pragma once
// Whether the reader can draw on a terminal type at all. Its screen needs
// cursor addressing (terminfo `cup`); on a terminal without it, such as
// TERM=dumb, curses would run the menu invisibly, so the reader refuses the
// terminal before it draws anything.

#include <string>

namespace console {

// Why the terminal type `term` (as in TERM; nullptr when unset) cannot be
// drawn on, as a phrase naming it, or "" when it can.
std::string terminal_type_problem(const char* term);

}  // namespace console
