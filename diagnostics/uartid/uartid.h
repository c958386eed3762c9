// uartid: which kind of UART sits at the two usual serial port addresses.
#pragma once
#include <cstdint>

#include "platform/dos/program.h"

namespace uartid {

// Result codes of identify_uart.
enum : int {
  kUnknown = 0,  // FIFO status bits set while the FIFO is disabled
  k8250 = 1,     // no working scratch register
  k16450 = 2,    // scratch register, no FIFO
  k16550 = 3,    // FIFO present but unusable
  k16550A = 4,   // working FIFO
};

// Probes one UART, prints its verdict and returns its result code.
int identify_uart(uint16_t base);
// For a 16550A: checks that the FIFO reports enabled, disables it and drains the
// receiver, printing a warning on failure.
void check_fifo(uint16_t base);

int uartid_main(const dos::ProgramArgs& args);

}  // namespace uartid
