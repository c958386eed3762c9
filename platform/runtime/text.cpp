// Texts of at most 255 characters and the runner's integer conversion.
#include <cstring>

#include "platform/runtime/runtime.h"

namespace runtime {

namespace {
constexpr std::string_view kOverflow = "a text would be longer than 255 characters";
}

Text::Text(std::string_view s) {
  // This must come before the copy: fatal_error does not return, so memcpy stays within chars_ and
  // the length fits its one byte.
  if (s.size() > kMaxText) fatal_error(kOverflow);
  std::memcpy(chars_.data(), s.data(), s.size());
  length_ = static_cast<uint8_t>(s.size());
}

Text& Text::operator+=(std::string_view s) {
  // The sum is a size_t, so 250 + 10 is seen as 260 here rather than wrapping in length_.
  if (length_ + s.size() > kMaxText) fatal_error(kOverflow);
  std::memcpy(chars_.data() + length_, s.data(), s.size());
  length_ = static_cast<uint8_t>(length_ + s.size());
  return *this;
}

Text trim(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  // Stopping at b makes a text of blanks alone come out empty.
  size_t e = s.size();
  while (e > b && s[e - 1] == ' ') --e;
  return Text(s.substr(b, e - b));
}

Text upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Text(out);
}

Text lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Text(out);
}

Text cut(std::string_view s, size_t n) { return Text(s.substr(0, n)); }

int16_t to_integer(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  int base = 10;
  // The prefix is looked for before the sign, so "0x-a" gives -10, while "-0x1" stops at the x and
  // gives 0.
  if (i + 1 < s.size() && s[i] == '0' && s[i + 1] == 'x') {
    base = 16;
    i += 2;
  }
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint32_t value = 0;  // only the low 16 bits count, so wrapping is harmless
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else break;
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  // 65536 drops out of 70000 and leaves 4464; 65535 keeps all its bits and reads as -1.
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

}  // namespace runtime
