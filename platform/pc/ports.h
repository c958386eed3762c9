// The I/O port bus. Each access is an interrupt window.
#pragma once
#include <cstdint>

namespace ports {

uint8_t in8(uint16_t port);   // an unclaimed port reads FFh
void out8(uint16_t port, uint8_t value);

}  // namespace ports

namespace pc {

// A device on the bus answers reads and writes at offsets from its base port.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t read(uint16_t offset) = 0;
  virtual void write(uint16_t offset, uint8_t value) = 0;
};

// Places a device at ports [base, base + count). Returns false when a port is taken.
bool claim_ports(uint16_t base, uint16_t count, PortDevice* device);
void release_ports(PortDevice* device);

}  // namespace pc
