/*
 * Converts the host block and the program trailers between their file bytes and records, and does
 * the small arithmetic and formatting the menu needs. Both decoders keep the whole input in `raw`;
 * both encoders start from that copy and lay the named fields over it, so bytes that no field
 * covers come through a load and save unchanged. No signature is checked here: the callers that
 * read the files do that on the decoded record.
 */
#include "qdsetup/settings.h"

#include <cstdio>

#include "platform/base/le_fields.h"

namespace qdsetup {
namespace {

using base::get16;
using base::put16;

}  // namespace

HostSettingsBlock decode_host_block(const std::array<uint8_t, kHostBlockSize>& bytes) {
  namespace o = host_offset;
  HostSettingsBlock b;
  b.raw = bytes;
  const uint8_t* p = bytes.data();
  b.signature = get16(p + o::signature);
  for (size_t i = 0; i < 7; ++i) b.io_ports[i] = get16(p + o::io_ports + 2 * i);
  b.block_offset = get16(p + o::block_offset);
  b.int_offset = get16(p + o::int_offset);
  b.divisor = get16(p + o::divisor);
  b.int_vector = p[o::int_vector];
  b.link_modem = p[o::link_modem];
  b.flow_cts = p[o::flow_cts];
  b.flow_xon = p[o::flow_xon];
  b.no_break = p[o::no_break];
  // All 80 bytes are taken, those after a NUL too, so the field goes back exactly as it was read.
  for (size_t i = 0; i < kPasswordSize; ++i) b.password[i] = char(p[o::password + i]);
  // This field ends the block: 170 + 70 = 240, so a longer one would read past the array.
  for (size_t i = 0; i < kModemInitSize; ++i) b.modem_init[i] = char(p[o::modem_init + i]);
  return b;
}

// The fields win over `raw`: a change made to `raw` at the offset of a named field is overwritten
// below and never reaches the result.
std::array<uint8_t, kHostBlockSize> encode_host_block(const HostSettingsBlock& b) {
  namespace o = host_offset;
  std::array<uint8_t, kHostBlockSize> bytes = b.raw;
  uint8_t* p = bytes.data();
  put16(p + o::signature, b.signature);
  for (size_t i = 0; i < 7; ++i) put16(p + o::io_ports + 2 * i, b.io_ports[i]);
  put16(p + o::block_offset, b.block_offset);
  put16(p + o::int_offset, b.int_offset);
  put16(p + o::divisor, b.divisor);
  p[o::int_vector] = b.int_vector;
  p[o::link_modem] = b.link_modem;
  p[o::flow_cts] = b.flow_cts;
  p[o::flow_xon] = b.flow_xon;
  p[o::no_break] = b.no_break;
  for (size_t i = 0; i < kPasswordSize; ++i) p[o::password + i] = uint8_t(b.password[i]);
  for (size_t i = 0; i < kModemInitSize; ++i) p[o::modem_init + i] = uint8_t(b.modem_init[i]);
  return bytes;
}

ProgramSettingsTrailer decode_trailer(const std::array<uint8_t, kTrailerSize>& bytes) {
  namespace o = trailer_offset;
  ProgramSettingsTrailer t;
  t.raw = bytes;
  const uint8_t* p = bytes.data();
  t.signature = get16(p + o::signature);
  for (size_t i = 0; i < 7; ++i) t.io_ports[i] = get16(p + o::io_ports + 2 * i);
  t.int_vector = p[o::int_vector];
  t.link_modem = p[o::link_modem];
  t.flow_cts = p[o::flow_cts];
  t.flow_xon = p[o::flow_xon];
  t.divisor = get16(p + o::divisor);
  // 22 + 128 = 150, so the string fills the trailer to its last byte.
  for (size_t i = 0; i < kDialFormatSize; ++i) t.dial_format[i] = char(p[o::dial_format + i]);
  return t;
}

std::array<uint8_t, kTrailerSize> encode_trailer(const ProgramSettingsTrailer& t) {
  namespace o = trailer_offset;
  std::array<uint8_t, kTrailerSize> bytes = t.raw;
  uint8_t* p = bytes.data();
  put16(p + o::signature, t.signature);
  for (size_t i = 0; i < 7; ++i) put16(p + o::io_ports + 2 * i, t.io_ports[i]);
  p[o::int_vector] = t.int_vector;
  p[o::link_modem] = t.link_modem;
  p[o::flow_cts] = t.flow_cts;
  p[o::flow_xon] = t.flow_xon;
  put16(p + o::divisor, t.divisor);
  for (size_t i = 0; i < kDialFormatSize; ++i) p[o::dial_format + i] = uint8_t(t.dial_format[i]);
  return bytes;
}

std::string interrupt_name(uint8_t vector) {
  char text[16];
  // Two ranges carry the IRQs: 0x0B - 0x08 gives IRQ3, and 0x72 - 0x68 gives IRQ10. A vector
  // outside both, such as 0x50, is shown as "0x50".
  if (vector >= 0x08 && vector <= 0x0F)
    std::snprintf(text, sizeof text, "IRQ%d", vector - 0x08);
  else if (vector >= 0x70 && vector <= 0x77)
    std::snprintf(text, sizeof text, "IRQ%d", vector - 0x68);
  else
    std::snprintf(text, sizeof text, "0x%02X", vector);
  return text;
}

std::string hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

std::string hex2(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// The division drops the fraction: divisor 12 gives 1843200 / 192 = 9600, divisor 7 gives 16457.
// Divisors above 57600 give 1, which is below kMinRate.
int32_t rate_of_divisor(uint16_t divisor) {
  return divisor == 0 ? 0 : int32_t(1843200 / (16 * int32_t(divisor)));
}

// Adding 8 before dividing by 16 rounds to the nearest divisor: 9600 gives 192, then 200 / 16 =
// 12. The caller keeps the rate within kMinRate and kMaxRate: 0 would divide by zero, 1 would give
// 115200, too big for 16 bits, and 230401 would give 0.
uint16_t divisor_of_rate(int32_t rate) {
  return uint16_t(((1843200 / rate) + 8) / 16);
}

}  // namespace qdsetup
