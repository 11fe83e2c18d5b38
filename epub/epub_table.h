#pragma once
// An HTML table laid out as text. When its columns fit the screen's width
// (each cell wrapped within its column, if that is what makes them fit),
// they are aligned, two blanks apart, a rule of '-' under the header row;
// otherwise each row becomes a block of "header: value" lines. Every step
// is linear in the table's cells, so a table of any shape costs what it
// holds.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "epub/epub_fill.h"

namespace books::epub {

struct TableRow {
  std::vector<std::string> cells;  // each cell's text, blanks collapsed, no line break
  bool header = false;             // every cell with text is a <th>: it names the columns
};

// The widest header naming a value in a block row: longer ones are
// shortened to about this many columns and "...".
inline constexpr std::size_t kLongestLabel = 40;

// Appends the table to `out`, each line after `indent`, no line wider than
// `width` columns. Stops adding rows once `out` passes `max_text` bytes.
void lay_out_table(const std::vector<TableRow>& rows, std::string_view indent, std::string& out,
                   std::size_t max_text, std::size_t width = max_line_columns);

}  // namespace books::epub
