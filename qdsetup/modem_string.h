// Modem strings as stored (control characters and pause marks) and as shown and typed
// (a backslash notation).
#pragma once
#include <cstdint>
#include <string>

namespace qdsetup {

// A pause mark: this byte, then the pause in timer ticks (18.2 per second).
inline constexpr uint8_t kPauseMark = 0xFD;
// The longest pause one mark holds: 255 ticks.
inline constexpr long kMaxPauseMs = 14038;

std::string display_form(const std::string& stored);

struct StoredForm {
  std::string bytes;
  std::string error;  // empty when the text has a stored form
};
// The stored form of typed display text. A pause longer than one mark can hold, and a
// NUL byte (which would end the string early), are refused rather than stored cut.
StoredForm stored_form(const std::string& display);

}  // namespace qdsetup
