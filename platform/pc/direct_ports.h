// The PC's own I/O ports, for `ports = direct`: reached with ioperm, which needs root
// on an x86 machine. Interrupts of the real hardware cannot be seen from a user
// process, so nothing here raises an IRQ line.
#pragma once
#include <cstdint>
#include <string>

#include "platform/pc/ports.h"

namespace pc {

// Asks the kernel for ports [base, base + count). False with `error` saying why not.
bool open_direct_ports(uint16_t base, uint16_t count, std::string& error);

// A range of real ports answering on the bus in place of a simulated device.
class DirectPorts final : public PortDevice {
 public:
  explicit DirectPorts(uint16_t base) : base_(base) {}
  uint8_t read(uint16_t offset) override;
  void write(uint16_t offset, uint8_t value) override;

 private:
  uint16_t base_;
};

}  // namespace pc
