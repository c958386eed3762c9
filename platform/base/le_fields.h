// Little-endian fields of the byte records the programs store (the options record,
// the settings block and its trailers, program files): the one place that says how a
// 16-bit word lies in memory on a PC.
#pragma once
#include <cstddef>
#include <cstdint>

namespace base {

inline uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t(v >> 8);
}

}  // namespace base
