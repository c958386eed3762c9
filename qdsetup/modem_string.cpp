/*
 * Converts modem strings between their stored bytes and a backslash notation that can be typed, in
 * one pass from left to right each way. stored_form undoes the escapes that display_form writes,
 * except that it refuses a NUL and turns a pause of 0 ticks into 1. On an error the bytes gathered
 * so far are incomplete and must not be used.
 */
#include "qdsetup/modem_string.h"

#include <cstdio>

#include "platform/base/strings.h"

namespace qdsetup {
namespace {

using base::hex_digit;

}  // namespace

std::string display_form(const std::string& stored) {
  std::string out;
  char text[24];
  for (size_t i = 0; i < stored.size(); ++i) {
    uint8_t c = uint8_t(stored[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == kPauseMark && i + 1 < stored.size()) {
      long ticks = uint8_t(stored[++i]);
      // Adding half of 182 rounds to the nearest ms: 18 ticks show as 989, and 989 typed back
      // gives 18 again. The closing dot keeps a digit that follows out of the number.
      std::snprintf(text, sizeof text, "\\D%ld.", (ticks * 10000 + 91) / 182);
      out += text;
    } else if (c < 0x20) {
      std::snprintf(text, sizeof text, "\\0x%02X", c);
      out += text;
    } else {
      out += char(c);
    }
  }
  return out;
}

StoredForm stored_form(const std::string& display) {
  StoredForm result;
  std::string& out = result.bytes;
  size_t i = 0, n = display.size();
  while (i < n) {
    char c = display[i];
    // A NUL as itself (or after a backslash) would end the string as early.
    if (c == 0 || (c == '\\' && i + 1 < n && display[i + 1] == 0)) {
      result.error = "A NUL byte would end the string; it cannot be stored";
      return result;
    }
    if (c != '\\' || i + 1 >= n) {
      out += c;
      ++i;
      continue;
    }
    char next = display[i + 1];
    if (next == 'D' && i + 2 < n && display[i + 2] >= '0' && display[i + 2] <= '9') {
      size_t j = i + 2;
      long ms = 0;
      bool too_long = false;
      while (j < n && display[j] >= '0' && display[j] <= '9') {
        ms = ms * 10 + (display[j] - '0');
        // Holding the value just over the limit keeps a long run of digits from overflowing while
        // the scan still reaches its end.
        if (ms > kMaxPauseMs) too_long = true, ms = kMaxPauseMs + 1;
        ++j;
      }
      if (j < n && display[j] == '.') ++j;
      if (too_long) {
        result.error = "A pause can be at most " + std::to_string(kMaxPauseMs) + " ms";
        return result;
      }
      long ticks = (ms * 182 + 5000) / 10000;
      // 27 ms or less rounds to 0. The minimum of one tick also keeps a NUL out of the string.
      if (ticks < 1) ticks = 1;
      out += char(kPauseMark);
      out += char(uint8_t(ticks));
      i = j;
    } else if (next == 'n') {
      out += '\n';
      i += 2;
    } else if (next == 'r') {
      out += '\r';
      i += 2;
    } else if (next == '0' && i + 4 < n && display[i + 2] == 'x' &&
               hex_digit(display[i + 3]) >= 0 && hex_digit(display[i + 4]) >= 0) {
      int byte = hex_digit(display[i + 3]) * 16 + hex_digit(display[i + 4]);
      if (byte == 0) {
        result.error = "\\0x00 would end the string; it cannot be stored";
        return result;
      }
      out += char(byte);
      i += 5;
    } else {
      // Any other character loses its backslash and stands for itself, which is how a doubled
      // backslash yields one and \D without digits a plain D.
      out += next;
      i += 2;
    }
  }
  return result;
}

}  // namespace qdsetup
