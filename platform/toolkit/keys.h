// Key codes of the toolkit: what keyboard messages carry and what menu accelerators
// hold. A plain character is its CP437 code (Ctrl+letter 1-26); an extended key is
// 100h plus its BIOS scan code as INT 16h function 10h reports it (Alt+X 12Dh, F3
// 13Dh, Ctrl+Ins 192h). The BIOS gives Shift+Del and Del, Shift+Right and Right the
// same code, so a cursor or editing key pressed with Shift is 200h plus the scan code.
#pragma once
#include <cstdint>

#include "platform/screen/input_event.h"

namespace tk {

using KeyCode = uint16_t;

inline constexpr KeyCode kExtended = 0x100;
inline constexpr KeyCode kShifted = 0x200;
constexpr KeyCode extended(uint8_t scan) { return KeyCode(kExtended | scan); }
constexpr KeyCode shifted(uint8_t scan) { return KeyCode(kShifted | scan); }

namespace key {
inline constexpr KeyCode kBS = 0x08, kTab = 0x09, kEnter = 0x0D, kEsc = 0x1B, kSpace = 0x20;
inline constexpr KeyCode kCtrlY = 0x19;
inline constexpr KeyCode kShiftTab = extended(0x0F);
inline constexpr KeyCode kF1 = extended(0x3B), kF2 = extended(0x3C), kF3 = extended(0x3D),
                         kF4 = extended(0x3E), kF5 = extended(0x3F), kF6 = extended(0x40),
                         kF7 = extended(0x41), kF8 = extended(0x42), kF9 = extended(0x43),
                         kF10 = extended(0x44), kF11 = extended(0x85), kF12 = extended(0x86);
inline constexpr KeyCode kHome = extended(0x47), kUp = extended(0x48), kPgUp = extended(0x49),
                         kLeft = extended(0x4B), kRight = extended(0x4D), kEnd = extended(0x4F),
                         kDown = extended(0x50), kPgDn = extended(0x51), kIns = extended(0x52),
                         kDel = extended(0x53);
inline constexpr KeyCode kShiftHome = shifted(0x47), kShiftUp = shifted(0x48),
                         kShiftPgUp = shifted(0x49), kShiftLeft = shifted(0x4B),
                         kShiftRight = shifted(0x4D), kShiftEnd = shifted(0x4F),
                         kShiftDown = shifted(0x50), kShiftPgDn = shifted(0x51),
                         kShiftIns = shifted(0x52), kShiftDel = shifted(0x53);
inline constexpr KeyCode kCtrlLeft = extended(0x73), kCtrlRight = extended(0x74),
                         kCtrlEnd = extended(0x75), kCtrlPgDn = extended(0x76),
                         kCtrlHome = extended(0x77), kCtrlPgUp = extended(0x84),
                         kCtrlUp = extended(0x8D), kCtrlDown = extended(0x91),
                         kCtrlIns = extended(0x92), kCtrlDel = extended(0x93);
inline constexpr KeyCode kCtrlF4 = extended(0x61), kAltF4 = extended(0x6B),
                         kAltF6 = extended(0x6D);
inline constexpr KeyCode kAltBS = extended(0x0E), kAltMinus = extended(0x82);
}  // namespace key

// Alt with a letter or digit key: Alt+X is extended(2Dh). 0 for other characters.
KeyCode alt_key(char letter);
// The letter of an Alt+letter (or Alt+digit) code, upper case; 0 when it is none.
char alt_letter(KeyCode code);
// The toolkit's code for a key press.
KeyCode key_code(const screen::KeyPress& press);

}  // namespace tk
