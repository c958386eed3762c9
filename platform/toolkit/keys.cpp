// Key codes from BIOS key presses.
#include "platform/toolkit/keys.h"

namespace tk {

namespace {

// Scan codes of the letter and digit keys, as Alt with them reports.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Alt+1 .. Alt+9, Alt+0.
constexpr uint8_t kDigitScan[10] = {0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0x81};

bool shift_sensitive(uint8_t scan) {
  switch (scan) {
    case 0x47: case 0x48: case 0x49: case 0x4B: case 0x4D: case 0x4F: case 0x50: case 0x51:
    case 0x52: case 0x53:
      return true;
    default:
      return false;
  }
}

}  // namespace

KeyCode alt_key(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 32);
  if (letter >= 'A' && letter <= 'Z') return extended(kLetterScan[letter - 'A']);
  if (letter >= '1' && letter <= '9') return extended(kDigitScan[letter - '1']);
  if (letter == '0') return extended(kDigitScan[9]);
  return 0;
}

char alt_letter(KeyCode code) {
  if ((code & 0xFF00) != kExtended) return 0;
  uint8_t scan = uint8_t(code & 0xFF);
  for (int i = 0; i < 26; ++i)
    if (kLetterScan[i] == scan) return char('A' + i);
  for (int i = 0; i < 10; ++i)
    if (kDigitScan[i] == scan) return i == 9 ? '0' : char('1' + i);
  return 0;
}

KeyCode key_code(const screen::KeyPress& p) {
  bool shift = p.modifiers & screen::kShift;
  bool alt = p.modifiers & screen::kAlt;
  // A character key (E0h is the enhanced keys' marker, not a character).
  if (p.ascii != 0 && p.ascii != 0xE0) {
    if (alt && p.scan) {
      // Some sources give Alt+letter with its ASCII code; the BIOS gives 0.
      char c = char(p.ascii);
      if (KeyCode k = alt_key(c)) return k;
      if (c == '-') return key::kAltMinus;
      if (c == 8) return key::kAltBS;
    }
    if (p.ascii == '\t' && shift) return key::kShiftTab;
    return KeyCode(p.ascii);
  }
  if (p.scan == 0) return 0;
  if (shift && !alt && !(p.modifiers & screen::kCtrl) && shift_sensitive(p.scan))
    return shifted(p.scan);
  return extended(p.scan);
}

}  // namespace tk
