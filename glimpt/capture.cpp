// The body of the pop-up: the user marks a rectangle of the screen with the keyboard or
// the mouse and accepts (Enter, right button) or cancels (Esc, F10).
#include <algorithm>
#include <cstdlib>
#include <vector>


#include "glimpt/glimpt.h"
#include "platform/pc/bios.h"
#include "platform/pc/mouse.h"

namespace glimpt {
namespace {

constexpr int kLastCol = 79, kLastRow = 24;

// Keys as the capture reads them: the ASCII code, or 80h + the scan code for a key
// without one.
enum Key : uint8_t {
  kEnter = 0x0D, kEsc = 0x1B, kF2 = 0x80 + 0x3C, kF10 = 0x80 + 0x44,
  kUp = 0x80 + 0x48, kLeft = 0x80 + 0x4B, kRight = 0x80 + 0x4D, kDown = 0x80 + 0x50,
};

uint8_t capture_key(uint16_t code) {
  uint8_t ascii = uint8_t(code), scan = uint8_t(code >> 8);
  // The grey cursor keys give E0h in place of an ASCII code.
  return ascii != 0 && ascii != 0xE0 ? ascii : uint8_t(0x80 + scan);
}

struct Corner {
  int col = 0, row = 0;
};

enum class Result { Running, Accept, Cancel };

struct Capture {
  Corner cursor, moving, anchor;
  bool present = false;       // a selection exists (after its first extension)
  bool lone_cell = false;     // the anchor cell is highlighted, nothing extended yet
  bool keyboard_marking = false, mouse_marking = false;
  bool removal_requested = false;
  Result result = Result::Running;
};

// Exclusive-or of the attribute with 77h inverts both colours; twice restores the cell.
void toggle_highlight(int left, int top, int right, int bottom) {
  mouse::hide_cursor();
  screen::TextScreen& screen = bios::text_screen();
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) {
      screen::Cell cell = screen.at(col, row);
      cell.attr ^= 0x77;
      screen.put(col, row, cell);
    }
  mouse::show_cursor();
}

void toggle_selection(const Capture& c) {
  toggle_highlight(std::min(c.moving.col, c.anchor.col), std::min(c.moving.row, c.anchor.row),
                   std::max(c.moving.col, c.anchor.col), std::max(c.moving.row, c.anchor.row));
}

// Whatever is highlighted goes back to its own colours.
void remove_highlight(Capture& c) {
  if (c.present || c.lone_cell) toggle_selection(c);
  c.present = c.lone_cell = false;
}

void start_marking(Capture& c, bool& flag, Corner at) {
  remove_highlight(c);
  flag = !flag;
  c.moving = c.anchor = at;
  if (flag) {
    toggle_highlight(at.col, at.row, at.col, at.row);
    c.lone_cell = true;
  }
}

// One step of the moving corner: a column or row comes into the selection (grows) or
// leaves it (shrinks) and changes its highlight.
void extend(Capture& c, int dcol, int drow) {
  int top = std::min(c.moving.row, c.anchor.row), bottom = std::max(c.moving.row, c.anchor.row);
  int left = std::min(c.moving.col, c.anchor.col), right = std::max(c.moving.col, c.anchor.col);
  if (dcol) {
    bool shrinks = dcol > 0 ? c.moving.col < c.anchor.col : c.moving.col > c.anchor.col;
    int col = shrinks ? c.moving.col : c.moving.col + dcol;
    toggle_highlight(col, top, col, bottom);
    c.moving.col += dcol;
  } else {
    bool shrinks = drow > 0 ? c.moving.row < c.anchor.row : c.moving.row > c.anchor.row;
    int row = shrinks ? c.moving.row : c.moving.row + drow;
    toggle_highlight(left, row, right, row);
    c.moving.row += drow;
  }
  c.present = true;
  c.lone_cell = false;
}

void handle_key(Capture& c, uint8_t key) {
  switch (key) {
    case kEnter: c.result = Result::Accept; break;
    case kEsc: c.result = Result::Cancel; break;
    case kF2:
      c.mouse_marking = false;
      start_marking(c, c.keyboard_marking, c.cursor);
      break;
    case kF10:
      c.keyboard_marking = c.mouse_marking = false;
      c.removal_requested = true;
      c.result = Result::Cancel;
      break;
    case kUp:
      if (c.cursor.row > 0) {
        if (c.keyboard_marking) extend(c, 0, -1);
        --c.cursor.row;
      }
      break;
    case kDown:
      if (c.cursor.row < kLastRow) {
        if (c.keyboard_marking) extend(c, 0, 1);
        ++c.cursor.row;
      }
      break;
    case kLeft:
      if (c.cursor.col > 0) {
        if (c.keyboard_marking) extend(c, -1, 0);
        --c.cursor.col;
      }
      break;
    case kRight:
      if (c.cursor.col < kLastCol) {
        if (c.keyboard_marking) extend(c, 1, 0);
        ++c.cursor.col;
      }
      break;
    default: break;
  }
}

}  // namespace

bool capture_body(Options& options, const GrayLevels& levels) {
  // The interrupted program's mouse comes back as it was.
  bool have_mouse = mouse::present();
  std::vector<uint8_t> mouse_state;
  if (have_mouse) {
    mouse_state.resize(mouse::state_size());
    mouse::save_state(mouse_state);
  }
  screen::CursorShape saved_shape = bios::cursor_shape();
  int saved_col = bios::cursor_col(), saved_row = bios::cursor_row();
  bios::set_cursor_shape(screen::CursorShape{6, 7, true});
  Capture c;
  bios::set_cursor(0, 0);
  Corner last_mouse;
  if (have_mouse) {
    mouse::reset();
    mouse::set_position(0, 0);
    mouse::show_cursor();
  }

  bios::present();  // the pop-up's cursor shows at once

  if (options.whole_screen) {
    c.anchor = {0, 0};
    c.moving = {kLastCol, kLastRow};
    c.present = true;
    c.result = Result::Accept;
  }
  while (c.result == Result::Running) {
    if (bios::peek_key()) {
      handle_key(c, capture_key(bios::read_key()));
      bios::set_cursor(c.cursor.col, c.cursor.row);
      bios::present();
    }
    if (!have_mouse) continue;
    mouse::State m = mouse::state();
    if ((m.buttons & 1) && !c.mouse_marking) {
      c.keyboard_marking = false;
      start_marking(c, c.mouse_marking, Corner{m.col, m.row});
      last_mouse = {m.col, m.row};  // the pointer may have moved there with the press
    }
    if (m.col != last_mouse.col || m.row != last_mouse.row) {
      if (c.mouse_marking) {
        for (int d = m.col - last_mouse.col; d != 0; d += d > 0 ? -1 : 1) extend(c, d > 0 ? 1 : -1, 0);
        for (int d = m.row - last_mouse.row; d != 0; d += d > 0 ? -1 : 1) extend(c, 0, d > 0 ? 1 : -1);
      }
      last_mouse = {m.col, m.row};
    }
    if (mouse::releases(0).count > 0) c.mouse_marking = false;
    // A right click quicker than one poll still counts.
    if ((m.buttons & 2) || mouse::presses(1).count > 0) c.result = Result::Accept;
  }

  bool selected = c.present;
  if (!options.whole_screen) remove_highlight(c);
  if (c.result == Result::Accept && selected) {
    if (options.whole_screen)
      write_screen_file(options);
    else
      write_region_file(options, levels, std::min(c.moving.col, c.anchor.col),
                        std::min(c.moving.row, c.anchor.row), std::max(c.moving.col, c.anchor.col),
                        std::max(c.moving.row, c.anchor.row));
  }
  if (have_mouse) {
    mouse::reset();
    mouse::restore_state(mouse_state);
  }
  bios::set_cursor(saved_col, saved_row);
  bios::set_cursor_shape(saved_shape);
  return c.removal_requested;
}


}  // namespace glimpt
