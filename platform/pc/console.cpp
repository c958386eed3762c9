// Positioned console text on the PC screen, columns and rows from 1.
#include "platform/pc/console.h"

#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine_state.h"

namespace console {

using pc::machine;

void clear_screen() {
  screen::TextScreen& s = bios::text_screen();
  s.clear(machine().console_attr);
  bios::set_cursor(0, 0);
}

void goto_xy(int col, int row) {
  screen::TextScreen& s = bios::text_screen();
  // The limits are inclusive: on an 80x25 screen (80, 25) is accepted and becomes cell (79, 24). A
  // rejected position leaves the cursor where it was.
  if (col < 1 || row < 1 || col > s.cols() || row > s.rows()) return;  // as the CRT unit ignores them
  bios::set_cursor(col - 1, row - 1);
}

int where_x() { return bios::cursor_col() + 1; }
int where_y() { return bios::cursor_row() + 1; }

// The position is tracked in local variables and stored once at the end, so the screen's cursor
// and its copy in the BIOS data area stay at the starting cell meanwhile.
void put(std::string_view cp437) {
  screen::TextScreen& s = bios::text_screen();
  uint8_t attr = machine().console_attr;
  int col = s.cursor_col(), row = s.cursor_row();
  // Runs after every single step down, so row is at most one past the end and one scrolled line is
  // enough.
  auto scroll_if_needed = [&] {
    if (row < s.rows()) return;
    for (int r = 1; r < s.rows(); ++r)
      for (int c = 0; c < s.cols(); ++c) s.put(c, r - 1, s.at(c, r));
    s.fill(0, s.rows() - 1, s.cols(), 1, screen::Cell{' ', attr});
    row = s.rows() - 1;
  };
  for (unsigned char ch : cp437) {
    switch (ch) {
      case '\r': col = 0; break;
      case '\n':
        ++row;
        scroll_if_needed();
        break;
      case 0x07: bios::beep(); break;
      case '\b':
        if (col > 0) --col;
        break;
      default:
        s.put(col, row, screen::Cell{ch, attr});
        // Wraps at once: filling the last cell of the bottom row scrolls the screen even if no
        // character follows.
        if (++col >= s.cols()) {
          col = 0;
          ++row;
          scroll_if_needed();
        }
    }
  }
  bios::set_cursor(col, row);
}

void set_attribute(uint8_t attr) { machine().console_attr = attr; }
uint8_t attribute() { return machine().console_attr; }
void high_video() { machine().console_attr |= 0x08; }
void low_video() { machine().console_attr &= uint8_t(~0x08); }

void delay_seconds(int seconds) {
  // Shown before the wait so the text is visible during the pause, and also when seconds is zero
  // or negative.
  bios::present();
  if (seconds > 0) pc::clock::wait_ms(uint64_t(seconds) * 1000);
}

}  // namespace console
