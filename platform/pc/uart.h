// The serial ports of the machine: 8250-family UARTs placed on the bus at their base
// addresses with their IRQ lines, as the machine file lists them; or, with
// `ports = direct`, the PC's own ports.
#pragma once
#include "platform/pc/machine_config.h"

namespace pc {

// Called by boot: places the configured UARTs on the bus.
void install_serial_ports(const MachineConfig& config);

}  // namespace pc
