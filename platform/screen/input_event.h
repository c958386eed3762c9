// Input as the PC sees it: key presses with BIOS scan and ASCII codes, bare modifier
// presses and releases, and mouse actions in screen cells. Both the terminal decoder
// and the key script produce these.
#pragma once
#include <cstdint>
#include <variant>

namespace screen {

// Modifier bits, in the layout of the BIOS shift-flag byte at 0040:0017.
enum Modifier : uint8_t {
  kRightShift = 0x01,
  kLeftShift = 0x02,
  kShift = 0x03,  // either shift key
  kCtrl = 0x04,
  kAlt = 0x08,
};

// One key press as INT 16h returns it (scan code in the high byte of the key code,
// ASCII code in the low byte; enhanced keys as function 10h returns them, e.g. F11 is
// 85h:00h, Ctrl+Ins 92h:00h, Alt+F4 6Bh:00h), plus the make code INT 09h sees on
// port 60h and the modifiers held while it was pressed.
struct KeyPress {
  uint8_t scan = 0;
  uint8_t ascii = 0;
  uint8_t make = 0;       // the key's make code (for Alt+X: 2Dh, the X key)
  uint8_t modifiers = 0;  // Modifier bits
  uint16_t code() const { return uint16_t(scan << 8 | ascii); }
  bool operator==(const KeyPress&) const = default;
};

// A modifier key pressed or released on its own; `held` is the set now down.
struct ModifierChange {
  uint8_t held = 0;   // Modifier bits held after the change
  uint8_t make = 0;   // make code of the key (1Dh Ctrl, 38h Alt, 2Ah/36h Shift)
  bool released = false;
  bool operator==(const ModifierChange&) const = default;
};

struct MouseEvent {
  enum class Action : uint8_t { Move, Press, Release };
  enum class Button : uint8_t { None, Left, Right };
  Action action = Action::Move;
  Button button = Button::None;
  int col = 0, row = 0;  // screen cells, from 0
  bool operator==(const MouseEvent&) const = default;
};

using InputEvent = std::variant<KeyPress, ModifierChange, MouseEvent>;

}  // namespace screen
