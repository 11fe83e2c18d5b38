#include "console/terminal/colour_map.h"

#include <array>

#include "console/screen_model.h"

namespace console {
namespace {

// Curses colour numbers, fixed by X/Open: black 0, red 1, green 2, yellow 3,
// blue 4, magenta 5, cyan 6, white 7. Indexed by the PC colour.
constexpr std::array<int, 8> kCursesOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Perceived brightness of the sixteen PC colours on a VGA screen, used to
// decide what a monochrome terminal shows in reverse.
constexpr std::array<int, 16> kBrightness = {0,  19,  100, 119, 51,  70,  101, 170,
                                             85, 104, 185, 204, 136, 155, 236, 255};

}  // namespace

int curses_colour(int pc_colour) { return kCursesOfPc[pc_colour & 7]; }

CellStyle style_for(std::uint8_t attr, int colours) {
  const int fg = attr_foreground(attr);
  const int bg = attr_background(attr);
  CellStyle style;
  style.blink = attr_blink(attr);
  if (colours >= 8) {
    style.coloured = true;
    style.bg = curses_colour(bg);
    style.fg = curses_colour(fg);
    if (fg >= 8) {
      if (colours >= 16) {
        style.fg += 8;
      } else {
        style.bold = true;
      }
    }
    return style;
  }
  style.bold = fg >= 8;
  style.reverse = kBrightness[static_cast<std::size_t>(bg)] > kBrightness[static_cast<std::size_t>(fg)];
  return style;
}

}  // namespace console
