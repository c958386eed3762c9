// The PC text screen: a grid of (CP437 character, attribute) cells with a cursor.
// Programs and the toolkit write cells; displays read them. Each row records the span
// of cells changed since the display last took the damage, so a flush sends only that.
// The cells live in the screen's own storage, or in storage it is given (the session
// host's shared video buffer), laid out as on the PC: character, attribute, row by row.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace screen {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2, "a cell is the PC's two bytes");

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
  // Cells in `storage`, which outlives the screen and must hold every geometry the
  // screen is given (80 × 50 for all text modes); a geometry it cannot hold throws
  // std::length_error. The contents are cleared as by resize().
  TextScreen(std::span<Cell> storage, int cols, int rows);
  // From now on the cells live in `storage` (as for the constructor above), which
  // takes the contents as they are.
  void use_storage(std::span<Cell> storage);
  // A copy has storage of its own; assigning copies into the storage this screen has.
  TextScreen(const TextScreen& other);
  TextScreen& operator=(const TextScreen& other);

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

  std::span<const Cell> cells() const { return cells_; }
  std::vector<Cell> copy_cells() const { return {cells_.begin(), cells_.end()}; }
  const RowDamage& damage(int row) const { return damage_[row]; }
  bool cursor_changed() const { return cursor_changed_; }
  void clear_damage();
  // Marks every cell changed (after a resize, or when the display lost its contents).
  void damage_all();

 private:
  void touch(int col, int row);

  int cols_ = 0, rows_ = 0;
  std::vector<Cell> own_;      // the storage unless one was given
  std::span<Cell> given_;
  std::span<Cell> cells_;      // cols_ × rows_ cells of either
  std::vector<RowDamage> damage_;
  int cursor_col_ = 0, cursor_row_ = 0;
  CursorShape shape_;
  bool cursor_changed_ = true;
};

}  // namespace screen
