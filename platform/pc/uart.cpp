#include "platform/pc/uart.h"

namespace pc {

// Placeholder until the UART models land: a machine with no serial ports.
void install_serial_ports(const MachineConfig&) {}

}  // namespace pc
