// The PC keyboard: every key with its make code and the codes INT 16h function 10h
// returns for it alone and with Shift, Ctrl or Alt. The key-script parser and the
// terminal decoder both take their key presses from this one table.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/screen/input_event.h"

namespace screen {

struct PcKey {
  std::string_view name;  // "Enter", "F1", or the unshifted character ("a", "-")
  uint8_t make;           // make code on port 60h (scan code set 1)
  // Scan code high, ASCII low. 0: the BIOS stores nothing for this combination (only
  // an INT 09h hook sees it, e.g. Ctrl+'.').
  uint16_t normal, shift, ctrl, alt;
};

// A named key ("PgUp", "f11") or a one-character key name ("x", "."), without regard to case.
const PcKey* find_key(std::string_view name);
const PcKey* find_key_by_make(uint8_t make);

// The key that types `ch` and the modifiers that go with it ("A" is Shift with the A
// key, 01h Ctrl with it); nullptr when no key of the table types it (CP437 80h-FFh).
struct KeyStroke {
  const PcKey* key = nullptr;
  uint8_t modifiers = 0;
};
KeyStroke key_for_char(uint8_t ch);

// The key press of `key` with `modifiers` held (Modifier bits): Alt takes precedence
// over Ctrl, Ctrl over Shift, as the BIOS keyboard handler does.
KeyPress press(const PcKey& key, uint8_t modifiers);
// A character with no key of its own (typed on the numeric keypad with Alt): scan 0.
KeyPress char_press(uint8_t ch);

}  // namespace screen
