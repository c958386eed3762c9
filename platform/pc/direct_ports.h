// The PC's own I/O ports, for `ports = direct`: reached with ioperm, which needs root
// on an x86 machine. Interrupts of the real hardware cannot be seen from a user
// process, so nothing here raises an IRQ line.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/pc/machine_config.h"

#include "platform/pc/ports.h"

namespace pc {

// The BIOS COM table a machine starts with. `known` is false, with `problem` saying
// why, when there is none to give.
struct ComTable {
  std::array<uint16_t, 4> bases{};
  bool known = true;
  std::string problem;
};
// The machine file's [bios] line when it has one; else, with ports = direct, the PC's
// own table: four words at physical address 400h (0040:0000) of `memory`, the
// kernel's /dev/mem (which allows the first megabyte to root); else the default's.
ComTable com_table_for(const MachineConfig& config, const std::string& memory = "/dev/mem");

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
