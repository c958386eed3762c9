// The XCOMMS serial kit: an interrupt-driven port driver that programs the UART, the
// interrupt controller's mask and the IRQ vector itself. Ports are numbered from 0 as
// the kit numbers them; every call answers 0 for success or -1 for a port that was not
// described (or linked) first, except xc_utest, which answers a count.
#pragma once
#include <cstdint>

namespace xcomms {

// Starts the driver with `buffer_kb` kilobytes of send buffer for each port.
int xc_entr(int buffer_kb);
// Describes `count` ports (8 ports apart from `address`) on interrupt line `irq_line`,
// numbered from `port`: hooks vector 08h + line (70h + line - 8 on the slave) and
// clears the line's mask bit. `board` is the kit's board number, kept for its callers.
int setport(uint16_t address, int count, int irq_line, int port, int board);
// Opens a port; with `flow_control` characters are sent only while CTS and DSR are up.
int xc_link(int port, int flow_control);
int xc_dtr(int port, int on);
// Queues one character for sending; -1 when the buffer is full.
int xc_uputc(int port, int ch);
// The characters still waiting to be sent, the one in the UART included until its
// transmit interrupt has come.
int xc_utest(int port);
// Closes a port: its interrupts off; the line's vector and mask restored once no open
// port uses it. DTR stays as it was.
int xc_unlk(int port);
// Stops the driver: every port closed, every vector and mask restored.
void xc_exit();

}  // namespace xcomms
