#pragma once
// The text screen as the program sees it: cells of (PC character,
// attribute), an active output window, a cursor and the current attribute.
// It is the one truth about what is on the screen; backends only copy it out.
// Coordinates in the interface are 1-based, as callers use them. It is 80 x 25
// unless made another size (a taller page, a terminal's whole size).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charset/screen_columns.h"

namespace console {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(Cell, Cell) = default;
};

// Attribute layout: foreground 0-15 in bits 0-3, background 0-7 in bits 4-6,
// blink in bit 7.
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr int attr_foreground(std::uint8_t attr) { return attr & 0x0F; }
constexpr int attr_background(std::uint8_t attr) { return (attr >> 4) & 0x07; }
constexpr bool attr_blink(std::uint8_t attr) { return (attr & kBlinkBit) != 0; }

// Added to a text colour (0-15) given to textcolor: the text blinks.
constexpr int kBlink = 128;

class ScreenModel {
 public:
  static constexpr int kColumns = charset::kScreenColumns;
  static constexpr int kRows = 25;

  ScreenModel() : ScreenModel(kColumns, kRows) {}
  ScreenModel(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Makes the screen columns x rows, all blank in the default attribute, the
  // whole screen the window, the cursor at (1, 1); the attribute stays.
  void resize(int columns, int rows);

  // The row that may be left out when the screen is shown on a terminal one
  // row shorter (a blank row of the composition drawn on it); 0 for none.
  // The screen's drawer chooses it.
  int spare_row() const { return spare_row_; }
  void set_spare_row(int row) { spare_row_ = row; }

  // The rectangle becomes the active window and the cursor goes to its
  // top-left cell; an inverted or partly off-screen rectangle is ignored.
  void window(int x1, int y1, int x2, int y2);
  // Fills the window with blanks in the current attribute; cursor to (1, 1).
  void clrscr();
  // Window-relative; a position outside the window is ignored.
  void gotoxy(int x, int y);
  int wherex() const { return cursor_x_ - win_x1_ + 1; }
  int wherey() const { return cursor_y_ - win_y1_ + 1; }
  // Zero-based screen corners of the window: column in the low byte, row in
  // the high byte.
  std::uint16_t windmin() const;
  std::uint16_t windmax() const;

  std::uint8_t textattr() const { return attr_; }
  void set_textattr(std::uint8_t attr) { attr_ = attr; }
  // 16 or more: (c and 15) with blink; below 16: c without blink. The
  // background stays.
  void textcolor(std::uint8_t c);
  // The background takes c and 7; foreground and blink stay.
  void textbackground(std::uint8_t c);

  // Writes one byte: CR, LF, backspace and bell act as controls, every other
  // byte shows its glyph. Returns true for a bell, which the caller sounds.
  bool put(std::uint8_t ch);
  // Writes text; returns how many bells it held.
  int write(std::string_view text);
  // Writes text, then moves to the start of the next row (scrolling if needed).
  int writeln(std::string_view text);

  // 1-based screen cell.
  const Cell& cell(int column, int row) const { return cells_[index(column, row)]; }
  // 1-based screen position of the cursor.
  int cursor_column() const { return cursor_x_; }
  int cursor_row() const { return cursor_y_; }

  // One screen row as text (bytes of the PC character set), 1-based.
  std::string row_text(int row) const;
  // One screen row's attributes, 1-based.
  std::vector<std::uint8_t> row_attrs(int row) const;
  // Writes a cell directly (1-based), leaving cursor and window alone.
  void set_cell(int column, int row, Cell cell) { cells_[index(column, row)] = cell; }

  friend bool operator==(const ScreenModel&, const ScreenModel&) = default;

 private:
  // The cell's place in cells_; the caller keeps column and row on the screen.
  std::size_t index(int column, int row) const { return static_cast<std::size_t>((row - 1) * columns_ + (column - 1)); }
  void new_line();
  void scroll_up();

  int columns_ = kColumns, rows_ = kRows;  // the screen's size in cells
  int spare_row_ = 0;                      // the row a terminal one row short leaves out; 0 for none
  std::vector<Cell> cells_;                // row by row, columns_ x rows_
  int win_x1_ = 1, win_y1_ = 1, win_x2_ = kColumns, win_y2_ = kRows;
  int cursor_x_ = 1, cursor_y_ = 1;  // screen-absolute
  std::uint8_t attr_ = 0x07;
};

}  // namespace console
