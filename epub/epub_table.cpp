#include "epub/epub_table.h"

#include <algorithm>

#include "charset/columns.h"

namespace books::epub {
namespace {

constexpr std::size_t column_gap = 2;  // blanks between aligned columns
// The lines of a block row after its first are indented by this much more.
constexpr std::string_view block_hang = "    ";

// What each column needs: all of its widest cell, and at least its longest word.
struct ColumnNeed {
  std::size_t natural = 0;  // columns of its widest cell
  std::size_t least = 0;    // columns of its longest word
};

std::size_t longest_word(std::string_view text) {
  std::size_t longest = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    longest = std::max(longest, charset::pc_columns(text.substr(at, end - at)));
    at = end + 1;
  }
  return longest;
}

std::vector<ColumnNeed> column_needs(const std::vector<TableRow>& rows) {
  std::vector<ColumnNeed> needs;
  for (const TableRow& row : rows) {
    if (row.cells.size() > needs.size()) needs.resize(row.cells.size());
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      needs[c].natural = std::max(needs[c].natural, charset::pc_columns(row.cells[c]));
      needs[c].least = std::max(needs[c].least, longest_word(row.cells[c]));
    }
  }
  return needs;
}

// A column shown aligned: which of the row's cells, and how wide.
struct Column {
  std::size_t cell;   // index into each row's cells
  std::size_t width;  // screen columns
};

// The columns with text and their widths when they fit `room` screen
// columns; none when they cannot.
std::vector<Column> column_widths(const std::vector<ColumnNeed>& needs, std::size_t room) {
  std::vector<Column> columns;
  std::size_t natural = 0, least = 0;
  for (std::size_t c = 0; c < needs.size(); ++c) {
    if (needs[c].natural == 0) continue;
    natural += needs[c].natural, least += needs[c].least;
    columns.push_back({c, needs[c].natural});
    // Past what the room can hold at one column each: it cannot fit.
    if (columns.size() * (1 + column_gap) > room + column_gap) return {};
  }
  const std::size_t gaps = columns.empty() ? 0 : (columns.size() - 1) * column_gap;
  if (columns.empty() || least + gaps > room) return {};
  if (natural + gaps <= room) return columns;
  // Too wide as it stands: each column gets its longest word, and the room
  // left is shared out in proportion to what each still lacks.
  const std::size_t spare = room - gaps - least;
  const std::size_t lacking = natural - least;
  std::size_t given = 0;
  for (Column& column : columns) {
    const ColumnNeed& need = needs[column.cell];
    const std::size_t more = (need.natural - need.least) * spare / lacking;
    column.width = need.least + more, given += more;
  }
  for (Column& column : columns)
    if (given < spare && column.width < needs[column.cell].natural) ++column.width, ++given;
  return columns;
}

// A column given less than its widest cell wraps its cells; it then needs
// only as much as the widest line they wrap to.
void narrow_to_wrapped(const std::vector<TableRow>& rows, const std::vector<ColumnNeed>& needs,
                       std::vector<Column>& columns) {
  std::string scratch;
  for (Column& column : columns) {
    if (column.width >= needs[column.cell].natural) continue;
    std::size_t widest = 0;
    for (const TableRow& row : rows) {
      if (column.cell >= row.cells.size()) continue;
      scratch.clear();
      widest = std::max(widest, fill_paragraph(row.cells[column.cell], "", "", scratch, column.width));
    }
    column.width = widest;
  }
}

// The lines of one cell filled to `width` columns.
std::vector<std::string> cell_lines(const std::string& cell, std::size_t width) {
  std::vector<std::string> lines;
  if (cell.empty()) return lines;
  std::string filled;
  fill_paragraph(cell, "", "", filled, width);
  for (std::size_t at = 0; at < filled.size();) {
    const std::size_t end = filled.find('\n', at);
    lines.push_back(filled.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

void end_line(std::string& out) {
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
}

// One row: as many lines as its tallest cell, each cell padded to its column.
void aligned_row(const TableRow& row, const std::vector<Column>& columns, std::string_view indent,
                 std::string& out) {
  std::vector<std::vector<std::string>> lines(columns.size());
  std::size_t height = 0;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].cell < row.cells.size()) lines[c] = cell_lines(row.cells[columns[c].cell], columns[c].width);
    height = std::max(height, lines[c].size());
  }
  for (std::size_t line = 0; line < height; ++line) {
    out.append(indent);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) out.append(column_gap, ' ');
      const std::string text = line < lines[c].size() ? lines[c][line] : "";
      out += text;
      out.append(columns[c].width - std::min(columns[c].width, charset::pc_columns(text)), ' ');
    }
    end_line(out);
  }
}

void header_rule(const std::vector<Column>& columns, std::string_view indent, std::string& out) {
  out.append(indent);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (c > 0) out.append(column_gap, ' ');
    out.append(columns[c].width, '-');
  }
  end_line(out);
}

void aligned_table(const std::vector<TableRow>& rows, const std::vector<Column>& columns,
                   std::string_view indent, std::string& out, std::size_t max_text) {
  for (std::size_t r = 0; r < rows.size() && out.size() <= max_text; ++r) {
    aligned_row(rows[r], columns, indent, out);
    const bool header_ends = rows[r].header && (r + 1 == rows.size() || !rows[r + 1].header);
    if (header_ends && r + 1 < rows.size()) header_rule(columns, indent, out);
  }
}

// A header as it names a value in a block: a long one is shortened to its
// first line of kLongestLabel columns and "...", so that a table's text
// grows with its cells, not with its cells times its headers' lengths.
std::string block_label(const std::string& header) {
  std::string filled;
  fill_paragraph(header, "", "", filled, kLongestLabel);
  const std::size_t first_end = filled.find('\n');
  if (first_end + 1 == filled.size()) return header;
  return filled.substr(0, first_end) + "...";
}

// Each row a block of its cells, each cell named by the header above it:
// "header: value", or the value alone where no header names its column.
void block_table(const std::vector<TableRow>& rows, std::string_view indent, std::string& out,
                 std::size_t max_text) {
  const bool only_headers = std::all_of(rows.begin(), rows.end(), [](const TableRow& row) { return row.header; });
  std::vector<std::string> labels;  // the header row over the rows that follow it, as labels
  const std::string rest = std::string(indent) + std::string(block_hang);
  bool first_block = true;
  for (const TableRow& row : rows) {
    if (out.size() > max_text) return;
    if (row.header && !only_headers) {
      labels.clear();
      for (const std::string& cell : row.cells) labels.push_back(block_label(cell));
      continue;
    }
    bool started = false;
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      if (row.cells[c].empty()) continue;
      if (!started && !first_block) out += '\n';
      started = true;
      const bool named = c < labels.size() && !labels[c].empty();
      fill_paragraph(named ? labels[c] + ": " + row.cells[c] : row.cells[c], indent, rest, out);
    }
    if (started) first_block = false;
  }
}

}  // namespace

void lay_out_table(const std::vector<TableRow>& rows, std::string_view indent, std::string& out,
                   std::size_t max_text, std::size_t width) {
  const std::size_t indent_columns = charset::pc_columns(indent);
  const std::size_t room = indent_columns < width ? width - indent_columns : 1;
  const std::vector<ColumnNeed> needs = column_needs(rows);
  std::vector<Column> columns = column_widths(needs, room);
  narrow_to_wrapped(rows, needs, columns);
  if (!columns.empty()) aligned_table(rows, columns, indent, out, max_text);
  else block_table(rows, indent, out, max_text);
}

}  // namespace books::epub
