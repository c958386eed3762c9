// The mouse driver (INT 33h), answered from the mouse events of the terminal or the
// key script, in screen cells.
#include "platform/pc/mouse.h"

#include <cstring>

#include "platform/pc/interrupts.h"
#include "platform/pc/machine_state.h"

namespace pc {

// Keeps one shared mouse record in the machine, written by incoming events and read by the driver
// calls. Events store position, held buttons and per-button counts in cells; the INT 33h handler
// turns registers into calls on the `mouse` functions and scales cells to pixels. Reading a press
// or release count clears it, so two readers of the same button take counts from each other.
void mouse_event(const screen::MouseEvent& event) {
  MouseState& s = machine().mouse;
  s.col = event.col;
  s.row = event.row;
  using Action = screen::MouseEvent::Action;
  using Button = screen::MouseEvent::Button;
  // Position is already stored by now, so a plain move updates it and leaves buttons and counts
  // alone.
  if (event.action == Action::Move) return;
  // A release that names no button (the terminal's old mouse reports) releases every
  // button held.
  for (int index = 0; index < 2; ++index) {
    Button button = index == 0 ? Button::Left : Button::Right;
    uint16_t bit = uint16_t(1 << index);
    bool named = event.button == button;
    // With `buttons` at 3, one unnamed release passes for both indexes and counts a release for
    // each; with 1, only the left button counts.
    bool held_release = event.action == Action::Release && event.button == Button::None &&
                        (s.buttons & bit);
    if (!named && !held_release) continue;
    MouseButtonCounts& c = s.counts[size_t(index)];
    if (event.action == Action::Press) {
      s.buttons |= bit;
      ++c.presses;
      c.press_col = event.col;
      c.press_row = event.row;
    } else {
      s.buttons &= uint16_t(~bit);
      ++c.releases;
      c.release_col = event.col;
      c.release_row = event.row;
    }
  }
}

// INT 33h, in pixels as the driver gives them in text mode (8 per cell).
void mouse_services(Registers& r) {
  switch (r.ax) {
    case 0x0000:
      if (mouse::reset()) {
        r.ax = 0xFFFF;
        r.bx = 2;
      } else {
        r.ax = 0;
      }
      break;
    case 0x0001: mouse::show_cursor(); break;
    case 0x0002: mouse::hide_cursor(); break;
    case 0x0003: {
      mouse::State st = mouse::state();
      r.bx = st.buttons;
      // Column 79 gives 632, the left edge of its cell.
      r.cx = uint16_t(st.col * 8);
      r.dx = uint16_t(st.row * 8);
      break;
    }
    // Division drops the offset within the cell: pixel 639 becomes column 79.
    case 0x0004: mouse::set_position(r.cx / 8, r.dx / 8); break;
    case 0x0015: r.bx = uint16_t(mouse::state_size()); break;
    case 0x0005:
    case 0x0006: {
      // This must come before `ax` is overwritten, since `ax` selects the count and `bx` the
      // button.
      mouse::PressInfo p = r.ax == 5 ? mouse::presses(r.bx) : mouse::releases(r.bx);
      r.ax = machine().mouse.buttons;
      r.bx = p.count;
      r.cx = uint16_t(p.col * 8);
      r.dx = uint16_t(p.row * 8);
      break;
    }
    default: break;
  }
}

}  // namespace pc

namespace mouse {

using pc::machine;

bool present() { return machine().config.mouse; }

// Position and held buttons survive a reset.
bool reset() {
  if (!present()) return false;
  pc::MouseState& s = machine().mouse;
  s.cursor_level = -1;
  s.counts = {};
  return true;
}

void set_position(int col, int row) {
  pc::MouseState& s = machine().mouse;
  s.col = col;
  s.row = row;
}

size_t state_size() { return sizeof(pc::MouseState); }

// A buffer shorter than `state_size()` is left untouched, with no sign to the caller.
void save_state(std::span<uint8_t> buffer) {
  if (buffer.size() >= sizeof(pc::MouseState))
    std::memcpy(buffer.data(), &machine().mouse, sizeof(pc::MouseState));
}

void restore_state(std::span<const uint8_t> buffer) {
  if (buffer.size() >= sizeof(pc::MouseState))
    std::memcpy(&machine().mouse, buffer.data(), sizeof(pc::MouseState));
}
void show_cursor() { ++machine().mouse.cursor_level; }
// Hides nest: from -1, a hide gives -2, and one show then reaches only -1, still hidden.
void hide_cursor() { --machine().mouse.cursor_level; }

State state() {
  pc::interrupts::window();
  const pc::MouseState& s = machine().mouse;
  return State{s.col, s.row, s.buttons};
}

PressInfo presses(int button) {
  // Runs before the record is read, so that events delivered during it are included in the answer.
  pc::interrupts::window();
  if (button < 0 || button > 1) return {};
  pc::MouseButtonCounts& c = machine().mouse.counts[size_t(button)];
  PressInfo info{c.presses, c.press_col, c.press_row};
  // Only the count is cleared; the last position stays and is returned again with a count of 0.
  c.presses = 0;
  return info;
}

PressInfo releases(int button) {
  pc::interrupts::window();
  if (button < 0 || button > 1) return {};
  pc::MouseButtonCounts& c = machine().mouse.counts[size_t(button)];
  PressInfo info{c.releases, c.release_col, c.release_row};
  c.releases = 0;
  return info;
}

}  // namespace mouse
