// The PC text screen: a grid of (CP437 character, attribute) cells with a cursor.
// Programs and the toolkit write cells; displays read them. Each row records the span
// of cells changed since the display last took the damage, so a flush sends only that.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace screen {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct CursorShape {
  uint8_t start = 6;   // scan lines, as INT 10h function 01h takes them
  uint8_t end = 7;
  bool visible = true; // bit 5 of the start line hides the cursor
  bool operator==(const CursorShape&) const = default;
};

// Columns [first, last] of a row changed since the damage was last cleared; empty when
// first > last.
struct RowDamage {
  int first = 1 << 30;
  int last = -1;
  bool empty() const { return first > last; }
};

class TextScreen {
 public:
  explicit TextScreen(int cols = 80, int rows = 25);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // New geometry; the contents are cleared to blanks with attribute 07h.
  void resize(int cols, int rows);

  // Out-of-range positions read as a blank cell and are ignored on writing, so nothing
  // is ever drawn outside the screen.
  Cell at(int col, int row) const;
  void put(int col, int row, Cell cell);
  void write(int col, int row, std::string_view cp437, uint8_t attr);
  void fill(int col, int row, int width, int height, Cell cell);
  void clear(uint8_t attr = 0x07);

  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  void set_cursor(int col, int row);
  CursorShape cursor_shape() const { return shape_; }
  void set_cursor_shape(CursorShape shape);

  const std::vector<Cell>& cells() const { return cells_; }
  const RowDamage& damage(int row) const { return damage_[row]; }
  bool cursor_changed() const { return cursor_changed_; }
  void clear_damage();
  // Marks every cell changed (after a resize, or when the display lost its contents).
  void damage_all();

 private:
  void touch(int col, int row);

  int cols_, rows_;
  std::vector<Cell> cells_;
  std::vector<RowDamage> damage_;
  int cursor_col_ = 0, cursor_row_ = 0;
  CursorShape shape_;
  bool cursor_changed_ = true;
};

}  // namespace screen
