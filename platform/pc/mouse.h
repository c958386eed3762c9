// The mouse driver's services (INT 33h), answered from the terminal's mouse reports or
// the key script's mouse tokens.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace mouse {

bool present();            // whether a driver and mouse are installed
bool reset();              // INT 33h 00h: cursor hidden, counts cleared; false without a mouse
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
void set_position(int col, int row);  // 04h, in cells; the next real move overrides it
PressInfo presses(int button);   // 05h
PressInfo releases(int button);  // 06h
// 15h, 16h, 17h: the driver's whole state, to put back after a program that changed it.
size_t state_size();
void save_state(std::span<uint8_t> buffer);
void restore_state(std::span<const uint8_t> buffer);

}  // namespace mouse
