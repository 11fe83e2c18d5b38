#pragma once
// Text from outside (a path, a file name, a title, a reason that quotes
// them) made safe to print on a terminal: the one way every message and the
// book check show such text. Printable UTF-8 stays as it is; control
// characters (C0, DEL and C1, whose U+009B is a terminal's CSI) and bytes
// that are not UTF-8 are shown escaped, so no byte of a name can move the
// cursor, set the window title or clear the screen.

#include <string>
#include <string_view>

namespace text {

// How a tab is shown: escaped, in a message of one line; or kept, in a line
// of a book's text written out for a pipe, where the tab is the text's own
// and moves nothing but the column.
enum class Tab { kEscaped, kKept };

// `outside` with ESC as "\e", tab (unless kept), line feed and carriage
// return as "\t", "\n", "\r", any other control character as "\xHH" (its
// code: "\x07", "\x7f", "\x9b") and each byte that is not part of valid
// UTF-8 as "\xHH" (the byte). Safe text comes back unchanged, so applying it
// twice is applying it once.
std::string safe_to_print(std::string_view outside, Tab tab = Tab::kEscaped);

}  // namespace text
