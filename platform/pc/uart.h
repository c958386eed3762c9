// The serial ports of the machine: 8250-family UARTs placed on the bus at their base
// addresses with their IRQ lines, as the machine file lists them; or, with
// `ports = direct`, the PC's own ports.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/pc/machine_config.h"
#include "platform/pc/uart_chip.h"

namespace pc {

// The serial ports on the bus (each UART, its placement and IRQ line); the machine owns
// the record, so it goes with the machine.
struct SerialPorts;
struct SerialPortsDeleter {
  void operator()(SerialPorts* ports) const;
};
using SerialPortsRecord = std::unique_ptr<SerialPorts, SerialPortsDeleter>;

// Called by boot: places the configured UARTs on the bus (any placed before are
// dropped first). With `ports = direct` it opens the PC's own ports of every
// configured UART and BIOS table entry instead; where that cannot work the run ends
// with a message saying why and status 1.
void install_serial_ports(const MachineConfig& config);
// Drops the serial ports (the machine's reset).
void remove_serial_ports();

// The simulated UART at a base port, or null: for tests and model options.
Uart* find_uart(uint16_t base);

}  // namespace pc
