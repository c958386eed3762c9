// The mouse driver's services (INT 33h), answered from the terminal's mouse reports or
// the key script's mouse tokens.
#pragma once
#include <cstdint>

namespace mouse {

bool present();            // INT 33h 00h: driver and mouse installed
void show_cursor();        // 01h
void hide_cursor();        // 02h
struct State {
  int col = 0, row = 0;    // cells
  uint16_t buttons = 0;    // bit 0 left, bit 1 right
};
State state();             // 03h, in cells rather than pixels
struct PressInfo {
  uint16_t count = 0;      // presses (or releases) since the last call
  int col = 0, row = 0;    // where the last one happened
};
PressInfo presses(int button);   // 05h
PressInfo releases(int button);  // 06h

}  // namespace mouse
