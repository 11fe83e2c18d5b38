#pragma once
// lp's own word on why it failed, made fit for one status line: the first
// line of what it wrote on stderr that says anything, without the program
// name ("lp: ") and CUPS' "Error - " in front or the full stop at its end,
// blanks for control characters, '?' for each character outside ASCII (the
// status line shows the PC character set), cut at a blank to `width`.

#include <cstddef>
#include <string>
#include <string_view>

namespace printing {

// "" when lp wrote nothing that says anything.
std::string lp_reason(std::string_view stderr_text, std::size_t width);

}  // namespace printing
