// The settings the package's serial programs carry inside their own program files:
// the host settings block of REZOZO.EXE and the trailer at the end of each of the
// other serial programs, with their byte layouts (little-endian throughout).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace qdsetup {

inline constexpr uint16_t kSettingsSignature = 0x10E1;
inline constexpr size_t kHostBlockSize = 240;
inline constexpr size_t kTrailerSize = 150;
inline constexpr size_t kPasswordSize = 80;
inline constexpr size_t kModemInitSize = 70;
inline constexpr size_t kDialFormatSize = 128;
inline constexpr uint8_t kIntOpcode = 0xCD;

// Offsets in the host block.
namespace host_offset {
inline constexpr size_t signature = 42, io_ports = 44, block_offset = 58, int_offset = 60,
                        divisor = 74, int_vector = 76, link_modem = 78, flow_cts = 79,
                        flow_xon = 81, no_break = 83, password = 90, modem_init = 170;
}
// Offsets in a program trailer.
namespace trailer_offset {
inline constexpr size_t signature = 0, io_ports = 2, int_vector = 16, link_modem = 17,
                        flow_cts = 18, flow_xon = 19, divisor = 20, dial_format = 22;
}

// The host block as a record. The opaque bytes are kept as read, so that encoding a
// decoded block gives back the same 240 bytes.
struct HostSettingsBlock {
  std::array<uint8_t, kHostBlockSize> raw{};  // the block as read (opaque parts)
  uint16_t signature = 0;
  std::array<uint16_t, 7> io_ports{};
  uint16_t block_offset = 0;
  uint16_t int_offset = 0;
  uint16_t divisor = 0;
  uint8_t int_vector = 0;
  uint8_t link_modem = 0;
  uint8_t flow_cts = 0;
  uint8_t flow_xon = 0;
  uint8_t no_break = 0;
  std::array<char, kPasswordSize> password{};
  std::array<char, kModemInitSize> modem_init{};
};

struct ProgramSettingsTrailer {
  std::array<uint8_t, kTrailerSize> raw{};
  uint16_t signature = 0;
  std::array<uint16_t, 7> io_ports{};
  uint8_t int_vector = 0;
  uint8_t link_modem = 0;
  uint8_t flow_cts = 0;
  uint8_t flow_xon = 0;
  uint16_t divisor = 0;
  std::array<char, kDialFormatSize> dial_format{};
};

HostSettingsBlock decode_host_block(const std::array<uint8_t, kHostBlockSize>& bytes);
std::array<uint8_t, kHostBlockSize> encode_host_block(const HostSettingsBlock& block);
ProgramSettingsTrailer decode_trailer(const std::array<uint8_t, kTrailerSize>& bytes);
std::array<uint8_t, kTrailerSize> encode_trailer(const ProgramSettingsTrailer& trailer);

// A NUL-terminated text held in a fixed field; a field without a NUL gives all of it.
template <size_t N>
std::string field_text(const std::array<char, N>& field) {
  size_t n = 0;
  while (n < N && field[n] != 0) ++n;
  return std::string(field.data(), n);
}
// Copies `text` and its terminator into the field, as strcpy would (bytes after the
// terminator keep their values). The caller makes sure it fits.
template <size_t N>
void set_field_text(std::array<char, N>& field, const std::string& text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < n; ++i) field[i] = text[i];
  field[n] = 0;
}

// "IRQ%d" for the IRQ vectors, else "0x" and two hexadecimal digits.
std::string interrupt_name(uint8_t vector);
// Four upper-case hexadecimal digits.
std::string hex4(uint16_t value);
std::string hex2(uint8_t value);

// The maximum rate a divisor gives (0 for a divisor of 0, which no UART can use).
int32_t rate_of_divisor(uint16_t divisor);
// The divisor of a rate; rates from 2 to 230400 give divisors from 57600 down to 1.
inline constexpr int32_t kMinRate = 2, kMaxRate = 230400;
uint16_t divisor_of_rate(int32_t rate);

}  // namespace qdsetup
