/*
 * Tells UART types apart by what their registers give back after a write. identify_uart tries the
 * scratch register, then looks at the FIFO bits of the IIR with the FIFO off and then on; the
 * first step that settles the type prints the verdict and returns. uartid_main does this for 2F8h
 * and then 3F8h, and calls check_fifo only after a 16550A verdict. The probing changes the chip: a
 * 16550A is left with its FIFO on by identify_uart and off by check_fifo.
 */
#include "diagnostics/uartid/uartid.h"

#include <cstdio>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "platform/pc/ports.h"
#include "platform/pc/uart_regs.h"

namespace uartid {

namespace {

using namespace pc;  // the UART's register names
constexpr uint8_t kIirFifoBit6 = 0x40, kIirFifoBit7 = 0x80;
constexpr uint8_t kFifoOff = 0x00;
// The depth of a 16550A's receive FIFO. The warning in check_fifo has the number in its text.
constexpr int kDrainReads = 16;

// One message with the port in lower-case hexadecimal in place of its "%0x".
void say(const char* format, uint16_t base) {
  // `format` must hold exactly one conversion, for an unsigned value; text beyond 119 characters
  // is cut off.
  char line[120];
  std::snprintf(line, sizeof line, format, unsigned(base));
  dos::write_stdout(line);
}

}  // namespace

int identify_uart(uint16_t base) {
  uint8_t kept = ports::in8(base + UART_SCR);
  ports::out8(base + UART_SCR, 0x55);
  if (ports::in8(base + UART_SCR) != 0x55) {
    say("Uart at port 0x%0x is a 8250.\n", base);
    return k8250;
  }
  // AAh is the complement of 55h, so between them every bit must hold both a 0 and a 1.
  ports::out8(base + UART_SCR, 0xAA);
  if (ports::in8(base + UART_SCR) != 0xAA) {
    say("UART at port 0x%0x is a 8250.\n", base);
    return k8250;
  }
  ports::out8(base + UART_SCR, kept);

  ports::out8(base + UART_FCR, kFifoOff);
  if ((ports::in8(base + UART_IIR) & kIirFifoBit6) || (ports::in8(base + UART_IIR) & kIirFifoBit7)) {
    say("Unknown UART at port 0x%0x.\n", base);
    dos::write_stdout("(Bits 6 and 7 of the IIR are not ZERO with the FIFO disabled.\n");
    return kUnknown;
  }

  ports::out8(base + UART_FCR, UART_FCR_ENABLE);
  // Either FIFO status bit means a FIFO: a genuine NS16550 shows bit 7 alone, some
  // parts bit 6 alone; only the 16550A shows both.
  if ((ports::in8(base + UART_IIR) & UART_IIR_FIFO_BITS) == 0) {
    say("UART at port 0x%0x is a 16450.\n", base);
    return k16450;
  }
  // Some bit is set by now, so this separates one from both: 80h or 40h is a 16550, C0h goes on to
  // the 16550A.
  if ((ports::in8(base + UART_IIR) & UART_IIR_FIFO_BITS) != UART_IIR_FIFO_BITS) {
    say("UART at port 0x%0x is a 16550.\n", base);
    dos::write_stdout("(NOT a 16550A, do not use the FIFO function, it's BROKEN!)\n");
    return k16550;
  }
  say("UART at port 0x%0x is a 16550A.\n", base);
  return k16550A;
}

void check_fifo(uint16_t base) {
  ports::out8(base + UART_FCR, UART_FCR_ENABLE);
  if ((ports::in8(base + UART_IIR) & UART_IIR_FIFO_BITS) != UART_IIR_FIFO_BITS) {
    say("Port 0x%0x does not appear to be an 16550 UART.\n", base);
    return;
  }
  ports::out8(base + UART_FCR, kFifoOff);
  int reads = 0;
  // The count is tested first, so the status is read at most 16 times. Each read of the RBR takes
  // one byte out, and its value is of no interest.
  while (reads < kDrainReads && (ports::in8(base + UART_LSR) & UART_LSR_DR)) {
    ports::in8(base + UART_RBR);
    ++reads;
  }
  if (reads == kDrainReads) say("Unable to clear FIFO on UART at port 0x%0x after 16 reads!\n", base);
}

int uartid_main(const dos::ProgramArgs&) {
  const pc::MachineConfig& machine = pc::config();
  // The note goes to standard error, which keeps standard output to the verdicts alone.
  if (machine.ports == pc::PortsKind::Simulated) {
    // A verdict about a simulated UART must not pass for one about this computer's.
    std::string note = "uartid: probed the simulated ports of " +
                       (machine.source.empty() ? std::string("the built-in default machine")
                                               : "the machine file " + machine.source) +
                       ", not this computer's own (ports = direct probes those)\n";
    size_t written = 0;
    dos::write(dos::kStderr, note.data(), note.size(), written);
  }
  for (uint16_t base : {uint16_t(0x2F8), uint16_t(0x3F8)})
    if (identify_uart(base) == k16550A) check_fifo(base);
  return 0;
}

}  // namespace uartid
