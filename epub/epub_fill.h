#pragma once
// Fills paragraphs into lines of at most 79 screen columns. A column is what
// the reader's decoder makes of a code point (charset::pc_text_for), so a
// typographic stand-in such as an em dash ("--") counts as wide as it shows.
// Lines break at blanks; a word wider than a line is cut into pieces.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "text/line_rules.h"

namespace books::epub {

// The widest line the viewer can show without pushing a row off the screen.
constexpr std::size_t max_line_columns = text::kWrapColumns;


// Appends `paragraph` to `out` as LF-ended lines: the first starts with
// `first_prefix`, the rest with `rest_prefix`, and none is wider than
// `width` columns. Blanks are break points and are kept between words on a
// line; '\n' forces a break; U+00A0 shows as a blank but never breaks.
// Returns the width of the widest line without its prefix.
std::size_t fill_paragraph(std::string_view paragraph, std::string_view first_prefix,
                           std::string_view rest_prefix, std::string& out,
                           std::size_t width = max_line_columns);

// Ends each row of a preformatted line too wide for the screen, in its last
// column: the line goes on in the next row.
inline constexpr std::string_view kPreformattedContinues = "\\";

// Appends preformatted text as it stands, each line after `prefix`: tabs go
// to 8-column stops, and a line wider than `width` columns goes on over
// rows of `width` - 1 columns, each but the last ended by
// kPreformattedContinues in column `width`. Stops at the end of the first
// row that takes `out` past `most` bytes: a line of tabs, eight blanks
// each, grows by no more than a row past it.
void cut_preformatted(std::string_view text, std::string_view prefix, std::string& out,
                      std::size_t width = max_line_columns,
                      std::size_t most = std::numeric_limits<std::size_t>::max());

}  // namespace books::epub
