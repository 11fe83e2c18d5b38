#pragma once
// The title a menu entry of a book made from a file shows: its label as the
// menu cuts it, or, when nothing of the label would show on the screen (it
// is empty, or only blanks, zero-width characters, direction marks and
// other invisible format characters, byte-order marks or combining marks
// with nothing to sit on), "Section N" after its place. An
// entry is never left without a title, so none can vanish from a menu and
// move the entries after it.

#include <cstddef>
#include <string>
#include <string_view>

namespace books {

// True when `utf8`, decoded to the PC text the screen shows, holds a
// character that is not a blank.
bool shows_on_screen(std::string_view utf8);

// The entry title for `label`, the `place`-th (1-based) entry of its level.
std::string section_title(std::string_view label, std::size_t place);

}  // namespace books
