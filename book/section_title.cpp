#include "book/section_title.h"

#include "book/menu_layout.h"
#include "charset/utf8_decode.h"

namespace books {

bool shows_on_screen(std::string_view utf8) {
  // What the screen leaves blank: a space, a tab, NUL and the PC set's
  // no-break space (0xFF).
  constexpr std::string_view kBlankCells(" \t\0\xFF", 4);
  return charset::pc_text_of_line(utf8).find_first_not_of(kBlankCells) != std::string::npos;
}

std::string section_title(std::string_view label, std::size_t place) {
  std::string title = menu_title(label);
  if (shows_on_screen(title)) return title;
  return "Section " + std::to_string(place);
}

}  // namespace books
