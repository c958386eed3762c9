#include "platform/screen/text_screen.h"

#include <algorithm>

namespace screen {

TextScreen::TextScreen(int cols, int rows) { resize(cols, rows); }

void TextScreen::resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  cells_.assign(size_t(cols * rows), Cell{});
  damage_.assign(size_t(rows), RowDamage{});
  cursor_col_ = std::min(cursor_col_, cols - 1);
  cursor_row_ = std::min(cursor_row_, rows - 1);
  damage_all();
}

Cell TextScreen::at(int col, int row) const {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return Cell{};
  return cells_[size_t(row * cols_ + col)];
}

void TextScreen::touch(int col, int row) {
  RowDamage& d = damage_[size_t(row)];
  d.first = std::min(d.first, col);
  d.last = std::max(d.last, col);
}

void TextScreen::put(int col, int row, Cell cell) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  Cell& c = cells_[size_t(row * cols_ + col)];
  if (c == cell) return;
  c = cell;
  touch(col, row);
}

void TextScreen::write(int col, int row, std::string_view cp437, uint8_t attr) {
  for (unsigned char ch : cp437) put(col++, row, Cell{ch, attr});
}

void TextScreen::fill(int col, int row, int width, int height, Cell cell) {
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c) put(c, r, cell);
}

void TextScreen::clear(uint8_t attr) { fill(0, 0, cols_, rows_, Cell{' ', attr}); }

void TextScreen::set_cursor(int col, int row) {
  if (col == cursor_col_ && row == cursor_row_) return;
  cursor_col_ = col;
  cursor_row_ = row;
  cursor_changed_ = true;
}

void TextScreen::set_cursor_shape(CursorShape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  cursor_changed_ = true;
}

void TextScreen::clear_damage() {
  std::fill(damage_.begin(), damage_.end(), RowDamage{});
  cursor_changed_ = false;
}

void TextScreen::damage_all() {
  for (auto& d : damage_) d = RowDamage{0, cols_ - 1};
  cursor_changed_ = true;
}

}  // namespace screen
