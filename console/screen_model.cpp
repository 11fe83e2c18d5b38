/*
 * Applies window, cursor, colour and text operations to one grid of cells stored row by row.
 * Window and cursor are kept in 1-based screen coordinates, so writing and scrolling can index the
 * grid without converting. Text runs from writeln through write to put, which stores a cell in the
 * current attribute and leaves the window's edges to new_line and scroll_up. Each step that moves
 * the cursor keeps it inside the window, which put relies on when it indexes without a check.
 */
#include "console/screen_model.h"

#include <algorithm>

namespace console {

ScreenModel::ScreenModel(int columns, int rows) { resize(columns, rows); }

void ScreenModel::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  // Old contents are dropped, not carried over; the spare row number is left as it was.
  cells_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), Cell{});
  win_x1_ = 1;
  win_y1_ = 1;
  win_x2_ = columns;
  win_y2_ = rows;
  cursor_x_ = 1;
  cursor_y_ = 1;
}

void ScreenModel::window(int x1, int y1, int x2, int y2) {
  // Checked before anything is assigned, so a rejected rectangle changes nothing. Equal corners
  // pass: a window may be a single cell.
  if (x1 < 1 || y1 < 1 || x2 > columns_ || y2 > rows_ || x1 > x2 || y1 > y2) return;
  win_x1_ = x1;
  win_y1_ = y1;
  win_x2_ = x2;
  win_y2_ = y2;
  cursor_x_ = x1;
  cursor_y_ = y1;
}

void ScreenModel::clrscr() {
  // Row by row as whole runs of cells (a copy of one blank row), which
  // costs far less than cell by cell where memory accesses are checked.
  const int width = win_x2_ - win_x1_ + 1;
  const std::vector<Cell> blank(static_cast<std::size_t>(width), Cell{' ', attr_});
  for (int row = win_y1_; row <= win_y2_; ++row)
    std::copy_n(blank.begin(), width, cells_.data() + index(win_x1_, row));
  cursor_x_ = win_x1_;
  cursor_y_ = win_y1_;
}

void ScreenModel::gotoxy(int x, int y) {
  // In a window over columns 11 to 73, x = 2 gives screen column 12, and x = 64 gives 74, which is
  // refused.
  int column = win_x1_ + x - 1;
  int row = win_y1_ + y - 1;
  if (x < 1 || y < 1 || column > win_x2_ || row > win_y2_) return;
  cursor_x_ = column;
  cursor_y_ = row;
}

std::uint16_t ScreenModel::windmin() const {
  return static_cast<std::uint16_t>(((win_y1_ - 1) << 8) | (win_x1_ - 1));
}

std::uint16_t ScreenModel::windmax() const {
  return static_cast<std::uint16_t>(((win_y2_ - 1) << 8) | (win_x2_ - 1));
}

void ScreenModel::textcolor(std::uint8_t c) {
  // 143 gives 15 with the blink bit, 0x8F; over attribute 0x70 the result is 0xFF.
  std::uint8_t foreground = c >= 16 ? static_cast<std::uint8_t>((c & 15) | kBlinkBit) : c;
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | foreground);
}

void ScreenModel::textbackground(std::uint8_t c) {
  // The mask 0x8F keeps blink and foreground. Colour 8 wraps to 0, so 0x1F becomes 0x0F.
  attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((c & 7) << 4));
}

void ScreenModel::scroll_up() {
  const int width = win_x2_ - win_x1_ + 1;
  // Top to bottom, so each row is copied up before it is overwritten. A one-row window skips the
  // loop and is just blanked.
  for (int row = win_y1_; row < win_y2_; ++row)
    std::copy_n(cells_.data() + index(win_x1_, row + 1), width, cells_.data() + index(win_x1_, row));
  std::fill_n(cells_.data() + index(win_x1_, win_y2_), width, Cell{' ', attr_});
}

void ScreenModel::new_line() {
  cursor_x_ = win_x1_;
  if (cursor_y_ < win_y2_) {
    ++cursor_y_;
  } else {
    scroll_up();
  }
}

bool ScreenModel::put(std::uint8_t ch) {
  switch (ch) {
    case 13:
      cursor_x_ = win_x1_;
      return false;
    case 10:
      // Unlike new_line, a line feed keeps the column.
      if (cursor_y_ < win_y2_) {
        ++cursor_y_;
      } else {
        scroll_up();
      }
      return false;
    case 8:
      // Moves only; the character stepped over stays.
      if (cursor_x_ > win_x1_) --cursor_x_;
      return false;
    case 7:
      return true;
    default:
      break;
  }
  cells_[index(cursor_x_, cursor_y_)] = Cell{ch, attr_};
  // Writing into the window's last column moves on to the next row at once.
  if (cursor_x_ < win_x2_) {
    ++cursor_x_;
  } else {
    new_line();
  }
  return false;
}

int ScreenModel::write(std::string_view text) {
  int bells = 0;
  // The cast keeps bytes above 127 in range where char is signed.
  for (char c : text) bells += put(static_cast<std::uint8_t>(c)) ? 1 : 0;
  return bells;
}

int ScreenModel::writeln(std::string_view text) {
  int bells = write(text);
  new_line();
  return bells;
}

std::string ScreenModel::row_text(int row) const {
  std::string text(static_cast<std::size_t>(columns_), ' ');
  for (int column = 1; column <= columns_; ++column)
    text[static_cast<std::size_t>(column - 1)] = static_cast<char>(cell(column, row).ch);
  return text;
}

std::vector<std::uint8_t> ScreenModel::row_attrs(int row) const {
  std::vector<std::uint8_t> attrs(static_cast<std::size_t>(columns_));
  for (int column = 1; column <= columns_; ++column) attrs[static_cast<std::size_t>(column - 1)] = cell(column, row).attr;
  return attrs;
}

}  // namespace console
