/*
 * Keeps a grid of character cells, a record of the changed columns in each row, and a cursor.
 * Drawing calls end in put(), which drops cells outside the grid and records real changes through
 * touch(); a reader takes the damage and then calls clear_damage(). Constructors and assignment go
 * through resize(), which chooses the storage and marks everything changed.
 */
#include "platform/screen/text_screen.h"

#include <algorithm>
#include <stdexcept>

namespace screen {

TextScreen::TextScreen(int cols, int rows) { resize(cols, rows); }

TextScreen::TextScreen(std::span<Cell> storage, int cols, int rows) : given_(storage) { resize(cols, rows); }

TextScreen::TextScreen(const TextScreen& other) { *this = other; }

TextScreen& TextScreen::operator=(const TextScreen& other) {
  if (this == &other) return *this;
  resize(other.cols_, other.rows_);
  std::copy(other.cells_.begin(), other.cells_.end(), cells_.begin());
  // Has to follow resize(), which marks every row damaged and clamps the cursor; the source's
  // values replace both.
  damage_ = other.damage_;
  cursor_col_ = other.cursor_col_, cursor_row_ = other.cursor_row_;
  shape_ = other.shape_;
  cursor_changed_ = other.cursor_changed_;
  return *this;
}

void TextScreen::use_storage(std::span<Cell> storage) {
  // Copied out first, as the new storage may overlap the cells in use.
  std::vector<Cell> contents(cells_.begin(), cells_.end());
  given_ = storage;
  if (contents.size() > given_.size()) throw std::length_error("the screen's storage is too small");
  cells_ = given_.first(contents.size());
  std::copy(contents.begin(), contents.end(), cells_.begin());
  // Only now, since until cells_ was repointed it could still view own_.
  own_.clear();
  damage_all();
}

void TextScreen::resize(int cols, int rows) {
  size_t n = size_t(cols * rows);
  if (given_.data()) {
    if (n > given_.size()) throw std::length_error("the screen's storage is too small");
    cells_ = given_.first(n);
  } else {
    own_.assign(n, Cell{});
    cells_ = own_;
  }
  // Given storage still holds its earlier contents here; own_ is already blank.
  std::fill(cells_.begin(), cells_.end(), Cell{});
  cols_ = cols;
  rows_ = rows;
  damage_.assign(size_t(rows), RowDamage{});
  // Only pulls the cursor in: column 79 becomes 39 on a 40-column screen.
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
  // An empty row starts with first huge and last -1, so one touch sets both. Touching columns 10
  // and 4 gives 4 to 10, unchanged cells between included.
  d.first = std::min(d.first, col);
  d.last = std::max(d.last, col);
}

void TextScreen::put(int col, int row, Cell cell) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  Cell& c = cells_[size_t(row * cols_ + col)];
  // Rewriting the same cell leaves no damage, so a redraw costs the display nothing.
  if (c == cell) return;
  c = cell;
  touch(col, row);
}

void TextScreen::write(int col, int row, std::string_view cp437, uint8_t attr) {
  // Text never wraps: col runs past the right edge, where put() ignores the rest.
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
