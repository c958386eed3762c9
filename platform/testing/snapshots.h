// A screen log read back: its snapshots and its events, for tests to look into.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qtest {

struct Snapshot {
  std::string header;              // "=== screen N rows=R cols=C cursor=COL,ROW"
  int number = 0;
  int cursor_col = -1, cursor_row = -1;  // from 0
  std::vector<std::string> rows;   // UTF-8, one per row, trailing blanks kept
  std::vector<std::string> attrs;  // with attributes: two hex digits per cell

  bool contains(std::string_view text) const { return find(text) >= 0; }
  // The first row holding `text`, -1 when none; `col` gets its column in cells.
  int find(std::string_view text, int* col = nullptr) const;
  // The cells of a row, one code point each; empty past the last row.
  std::u32string cells(int row) const;
  // The attribute of a cell (from 0); 0 where the log has none.
  uint8_t attr(int col, int row) const;
};

struct ScreenLog {
  std::vector<Snapshot> screens;
  std::vector<std::string> events;  // "screen", "beep", "exit N" ..., in log order

  // The first snapshot that shows `text`; nullptr when none does.
  const Snapshot* first_with(std::string_view text) const;
  // The last snapshot; an empty one when the log has none, so a test fails rather
  // than crashes.
  const Snapshot& last() const;
  int count(std::string_view event) const;
  int beeps() const { return count("beep"); }
};

ScreenLog parse_screen_log(const std::string& text);

}  // namespace qtest
