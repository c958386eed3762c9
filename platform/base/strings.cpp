/*
 * Locale-free ASCII helpers that keep no state: case folding changes only the 26 letters, and the
 * comparisons fold both sides through upper(char). trim returns a view into its argument, so that
 * text must outlive the result; split, upper and lower return copies.
 */
#include "platform/base/strings.h"

#include <cstdint>
#include <cstring>

namespace base {

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  for (;;) {
    size_t end = text.find(separator);
    pieces.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    // A separator at the very end leaves an empty text here, so the next round adds the last empty
    // piece and returns: ":a:" gives "", "a", "".
    text.remove_prefix(end + 1);
  }
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

bool istarts_with(std::string_view text, std::string_view prefix) {
  // The size test comes first because substr would merely shorten a too-short text.
  return text.size() >= prefix.size() && iequal(text.substr(0, prefix.size()), prefix);
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string_view trim(std::string_view text, std::string_view blanks) {
  size_t b = text.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(blanks);
  return text.substr(b, e - b + 1);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

size_t count(std::string_view text, char c) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  // The unsigned cast keeps a negative char from sign-extending over the other bytes.
  const uint64_t pattern = kOnes * static_cast<unsigned char>(c);
  const char* p = text.data();
  size_t n = text.size(), found = 0, i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    // memcpy, because p + i need not be aligned for a uint64_t.
    std::memcpy(&word, p + i, 8);
    uint64_t x = word ^ pattern;  // a zero byte where `c` was
    // The top bit of each byte is set exactly where that byte of x is zero.
    uint64_t zero = ~(((x & ~kHigh) + ~kHigh) | x) & kHigh;
    // The sum is at most 8, so it fits the top byte without overflow.
    found += size_t(((zero >> 7) * kOnes) >> 56);  // the eight 0-or-1 bytes summed
  }
  for (; i < n; ++i) found += p[i] == c;
  return found;
}

}  // namespace base
