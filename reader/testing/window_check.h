#pragma once
// Checks of the line window and of the page for tests and fuzz targets whose
// chapters are numbered lines (a prefix, the line's number, anything after
// it), so that a slot or a screen row tells which chapter line it holds.
// Each check returns an empty string when it holds and otherwise says what
// is wrong.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_model.h"
#include "reader/reader.h"

namespace reader::testing {

// The number after `prefix` at the start of `text`; none when `text` does not
// start with the prefix and a digit.
inline std::optional<std::int64_t> line_number(std::string_view text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::int64_t n = 0;
  std::size_t i = prefix.size();
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000000; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

// The bounds every key wait sees (LineWindow::problem).
inline std::string window_bounds_problem(const Reader& r) { return r.window.problem(); }

// For a chapter of `chapter_lines` numbered lines: when it is longer than the
// window, slot s holds line FILECOUNT - slots() + s for every valid slot.
inline std::string window_content_problem(const Reader& r, std::int64_t chapter_lines, std::string_view prefix) {
  if (std::string bounds = window_bounds_problem(r); !bounds.empty()) return bounds;
  const LineWindow& w = r.window;
  if (chapter_lines <= w.slots() || w.FILECOUNT < w.slots()) return {};
  const int last = w.last_slot();
  for (int s = 1; s <= last; ++s) {
    const std::int64_t want = w.line_of(s);
    if (want > chapter_lines) break;  // past the end: reads give empty lines
    std::optional<std::int64_t> got = line_number(r.window.slot(s).view(), prefix);
    if (got != want)
      return "slot " + std::to_string(s) + " holds '" + r.window.slot(s).str() + "', not line " + std::to_string(want) +
             " (FILECOUNT " + std::to_string(r.window.FILECOUNT) + ")";
  }
  return {};
}

// A page of the viewer: the numbered rows among the page's rows (all but the
// screen's last) are consecutive
// chapter lines, each on the row its number gives (rows the chapter has no
// line for may be blank). The page's top line number is stored in *top.
// With `rows_may_move` (chapters with lines of 80 characters and more, which
// fill their row and push the rows below down one) the numbered rows need
// only hold consecutive lines in order.
inline std::string page_problem(const console::ScreenModel& screen, std::string_view prefix,
                                std::int64_t* top = nullptr, bool rows_may_move = false) {
  std::optional<std::int64_t> base;
  std::optional<std::int64_t> previous;
  // Only a row's start can hold a line number (the prefix and at most nine
  // digits): reading just that much keeps a check after every key cheap.
  const int head = std::min<int>(console::ScreenModel::kColumns, static_cast<int>(prefix.size()) + 10);
  std::string start(static_cast<std::size_t>(head), ' ');
  for (int row = 1; row < screen.rows(); ++row) {
    for (int column = 1; column <= head; ++column)
      start[static_cast<std::size_t>(column - 1)] = static_cast<char>(screen.cell(column, row).ch);
    std::optional<std::int64_t> n = line_number(start, prefix);
    if (!n) continue;
    if (!base) base = *n - row;
    const std::int64_t want = rows_may_move && previous ? *previous + 1 : *base + row;
    if (*n != want)
      return "row " + std::to_string(row) + " shows line " + std::to_string(*n) + ", not line " +
             std::to_string(want);
    previous = n;
  }
  if (top) *top = base ? *base + 1 : 0;
  return {};
}

}  // namespace reader::testing
