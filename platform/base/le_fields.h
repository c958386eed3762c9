// Little-endian fields of the byte records the programs store (the options record,
// the settings block and its trailers, program files): the one place that says how a
// 16-bit word lies in memory on a PC.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

inline uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint16_t get16(const char* p) { return get16(reinterpret_cast<const uint8_t*>(p)); }
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t(v >> 8);
}

// A word at the end of a record being built.
inline void append16(std::string& out, uint16_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char(v >> 8));
}

}  // namespace base
