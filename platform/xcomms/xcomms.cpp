/*
 * Runs up to eight serial ports by interrupt, with one record shared by the calls and the handler.
 * xc_entr comes first, setport describes a port and hooks its line, and xc_link programs the UART
 * and lets it interrupt. xc_uputc queues a character and starts it if the UART is idle; after
 * that, each transmitter interrupt sends the next. xc_unlk and xc_exit shut the UARTs down and put
 * vectors and mask bits back.
 */
#include "platform/xcomms/xcomms.h"

#include <array>
#include <deque>
#include <vector>

#include "platform/pc/interrupts.h"
#include "platform/pc/pic.h"
#include "platform/pc/ports.h"
#include "platform/pc/uart_regs.h"

namespace xcomms {

namespace {

using namespace pc;  // the UART's register names
constexpr uint8_t kIerAll = UART_IER_RDI | UART_IER_THRI | UART_IER_RLSI | UART_IER_MSI;
// Both lines must be up: clear_to_send compares against the whole mask.
constexpr uint8_t kMsrCtsDsr = UART_MSR_CTS | UART_MSR_DSR;
// Bounds on the handler's loops, so a port that answers nonsense cannot hold it.
constexpr int kMaxIdentifications = 16;
constexpr int kMaxReads = 16;
// Bytes arriving once this many are held are read and dropped.
constexpr size_t kReceiveKept = 1024;

constexpr uint16_t kMasterCommand = 0x20, kMasterMask = 0x21;
constexpr uint16_t kSlaveCommand = 0xA0, kSlaveMask = 0xA1;
constexpr uint8_t kEoi = 0x20;

constexpr int kPorts = 8;

// setport makes a port described and xc_link makes it linked; the handler skips ports that are not
// linked, and xc_uputc refuses them.
struct KitPort {
  bool described = false;
  uint16_t address = 0;
  int line = 0;
  bool linked = false;
  bool flow_control = false;
  std::deque<uint8_t> send;     // waiting to go into the UART
  bool in_flight = false;       // one character in the UART, its THRE not yet seen
  std::deque<uint8_t> receive;  // what arrived (the kit's receive buffer)
};

// One hooked interrupt line: what was there before, to put back.
struct Hook {
  int line = 0;
  pc::Vector old_vector;
  bool was_masked = false;
  bool cascade_was_masked = false;  // master line 2, for a slave line
};

// `buffer_bytes` limits the send queue of each port separately, and `hooks` holds at most one
// entry per line.
struct Kit {
  bool running = false;
  size_t buffer_bytes = 1024;
  std::array<KitPort, kPorts> ports;
  std::vector<Hook> hooks;
};

Kit& kit() {
  static Kit record;
  return record;
}

uint16_t mask_port(int line) { return line < 8 ? kMasterMask : kSlaveMask; }
uint8_t mask_bit(int line) { return uint8_t(1 << (line & 7)); }

KitPort* described(int port) {
  if (port < 0 || port >= kPorts || !kit().ports[port].described) return nullptr;
  return &kit().ports[port];
}

bool clear_to_send(const KitPort& p) {
  return !p.flow_control || (ports::in8(p.address + UART_MSR) & kMsrCtsDsr) == kMsrCtsDsr;
}

// Puts the next character into the UART when it has room and the modem allows.
void send_next(KitPort& p) {
  // A character the modem holds back stays queued; a modem status interrupt or the next xc_uputc
  // tries again.
  if (!p.linked || p.in_flight || p.send.empty() || !clear_to_send(p)) return;
  ports::out8(p.address + UART_THR, p.send.front());
  p.send.pop_front();
  p.in_flight = true;
}

// Asks the UART again after each cause, since several can wait behind one interrupt.
void service_port(KitPort& p) {
  for (int i = 0; i < kMaxIdentifications; ++i) {
    uint8_t iir = ports::in8(p.address + UART_IIR);
    if (iir & UART_IIR_NO_INT) return;
    switch (iir & UART_IIR_ID & ~UART_IIR_NO_INT) {
      case UART_IIR_RLSI:
        // The read itself clears the line status cause; the value is not kept.
        ports::in8(p.address + UART_LSR);
        break;
      case UART_IIR_RDI:
      case UART_IIR_CTI:
        for (int n = 0; n < kMaxReads && (ports::in8(p.address + UART_LSR) & UART_LSR_DR); ++n) {
          uint8_t byte = ports::in8(p.address + UART_RBR);
          if (p.receive.size() < kReceiveKept) p.receive.push_back(byte);
        }
        break;
      // Reading the identification already cleared this cause, so nothing need be written when the
      // queue is empty.
      case UART_IIR_THRI:  // the character in flight has gone
        p.in_flight = false;
        send_next(p);
        break;
      default:  // modem status: CTS or DSR may have come up
        ports::in8(p.address + UART_MSR);
        send_next(p);
        break;
    }
  }
}

void handle_line(int line) {
  // Ports may share a line, so every linked one on it is asked.
  for (KitPort& p : kit().ports)
    if (p.linked && p.line == line) service_port(p);
  // A slave line reaches the processor through the master, so both controllers need the end of
  // interrupt.
  if (line >= 8) ports::out8(kSlaveCommand, kEoi);
  ports::out8(kMasterCommand, kEoi);
}

Hook* find_hook(int line) {
  for (Hook& h : kit().hooks)
    if (h.line == line) return &h;
  return nullptr;
}

void hook_line(int line) {
  // Hooking twice would save the kit's own handler as the old vector.
  if (find_hook(line)) return;
  Hook h;
  h.line = line;
  h.old_vector = pc::interrupts::get_vector(irq_vector(line));
  // The vector is set before the line is unmasked, so the first interrupt already finds the
  // handler.
  pc::interrupts::set_vector(irq_vector(line), pc::Vector([line](pc::Registers&) {
                               handle_line(line);
                             }));
  uint8_t mask = ports::in8(mask_port(line));
  h.was_masked = mask & mask_bit(line);
  ports::out8(mask_port(line), uint8_t(mask & ~mask_bit(line)));
  if (line >= 8) {
    uint8_t master = ports::in8(kMasterMask);
    h.cascade_was_masked = master & mask_bit(2);
    ports::out8(kMasterMask, uint8_t(master & ~mask_bit(2)));
  }
  kit().hooks.push_back(h);
}

// Touches one bit only, so changes made to other lines meanwhile survive.
void restore_mask(uint16_t port, uint8_t bit, bool masked) {
  uint8_t mask = ports::in8(port);
  ports::out8(port, uint8_t(masked ? (mask | bit) : (mask & ~bit)));
}

// The mask first, so nothing arrives at a vector that is being put back.
void unhook_line(int line) {
  auto& hooks = kit().hooks;
  for (auto it = hooks.begin(); it != hooks.end(); ++it) {
    if (it->line != line) continue;
    restore_mask(mask_port(line), mask_bit(line), it->was_masked);
    if (line >= 8) restore_mask(kMasterMask, mask_bit(2), it->cascade_was_masked);
    pc::interrupts::set_vector(irq_vector(line), it->old_vector);
    hooks.erase(it);
    // The erase invalidated the iterator, so the loop must not go on.
    return;
  }
}

bool line_in_use(int line) {
  for (const KitPort& p : kit().ports)
    if (p.linked && p.line == line) return true;
  return false;
}

}  // namespace

// A second call before xc_exit changes nothing, not even the buffer size; 0 or less counts as 1
// KB.
int xc_entr(int buffer_kb) {
  Kit& k = kit();
  if (k.running) return 0;
  k.running = true;
  k.buffer_bytes = size_t(buffer_kb > 0 ? buffer_kb : 1) * 1024;
  return 0;
}

// Describes `count` ports eight addresses apart on one line: from 0x2F8, two ports are at 0x2F8
// and 0x300. Port 6 with count 2 fits, port 7 with count 2 gives -1.
int setport(uint16_t address, int count, int irq_line, int port, int /*board*/) {
  if (!kit().running || irq_line < 0 || irq_line > 15 || count < 1 || port < 0 ||
      port + count > kPorts)
    return -1;
  for (int i = 0; i < count; ++i) {
    KitPort& p = kit().ports[port + i];
    // A linked port keeps its record, as xc_unlk needs the address to shut the UART down.
    if (p.linked) return -1;
    p = KitPort{};
    p.described = true;
    p.address = uint16_t(address + 8 * i);
    p.line = irq_line;
  }
  hook_line(irq_line);
  return 0;
}

int xc_link(int port, int flow_control) {
  KitPort* p = described(port);
  if (!p) return -1;
  if (p->linked) return 0;
  // Needed again here, because unlinking the last linked port on a line releases it.
  hook_line(p->line);
  uint16_t a = p->address;
  ports::out8(a + UART_IER, 0);
  // This also clears the divisor latch bit, so the reads below reach the data register; the speed
  // stays as it was.
  ports::out8(a + UART_LCR, UART_LCR_WLEN8);
  // Whatever the port held before is stale: one read of each status clears it.
  ports::in8(a + UART_LSR);
  ports::in8(a + UART_MSR);
  for (int n = 0; n < kMaxReads && (ports::in8(a + UART_LSR) & UART_LSR_DR); ++n)
    ports::in8(a + UART_RBR);
  ports::in8(a + UART_IIR);
  p->flow_control = flow_control != 0;
  p->send.clear();
  p->in_flight = false;
  // Set before the UART may interrupt, since the handler passes over unlinked ports.
  p->linked = true;
  uint8_t mcr = ports::in8(a + UART_MCR);
  // OUT2 connects the UART's interrupt to the PC's line; DTR stays as xc_dtr or an earlier program
  // left it.
  ports::out8(a + UART_MCR, uint8_t((mcr & UART_MCR_DTR) | UART_MCR_RTS | UART_MCR_OUT2));
  ports::out8(a + UART_IER, kIerAll);
  return 0;
}

int xc_dtr(int port, int on) {
  KitPort* p = described(port);
  if (!p) return -1;
  uint8_t mcr = ports::in8(p->address + UART_MCR);
  ports::out8(p->address + UART_MCR, uint8_t(on ? (mcr | UART_MCR_DTR) : (mcr & ~UART_MCR_DTR)));
  return 0;
}

int xc_uputc(int port, int ch) {
  KitPort* p = described(port);
  if (!p || !p->linked || p->send.size() >= kit().buffer_bytes) return -1;
  // The handler works on the same queue: keep it out while this one changes it.
  bool was_enabled = pc::interrupts::enabled();
  pc::interrupts::disable();
  p->send.push_back(uint8_t(ch));
  // An idle UART raises no transmitter interrupt, so the first character has to be started from
  // here.
  send_next(*p);
  // A caller that had interrupts off gets them back off.
  if (was_enabled) pc::interrupts::enable();
  return 0;
}

int xc_utest(int port) {
  KitPort* p = described(port);
  if (!p) return 0;
  // Right after "AT\r" is queued on an idle port, two wait and one is in flight, giving 3.
  return int(p->send.size()) + (p->in_flight ? 1 : 0);
}

// Characters still queued are thrown away; xc_utest returning 0 tells that none are left.
int xc_unlk(int port) {
  KitPort* p = described(port);
  if (!p) return -1;
  if (!p->linked) return 0;
  ports::out8(p->address + UART_IER, 0);
  uint8_t mcr = ports::in8(p->address + UART_MCR);
  ports::out8(p->address + UART_MCR, uint8_t(mcr & ~UART_MCR_OUT2));
  p->linked = false;
  p->send.clear();
  p->in_flight = false;
  // Comes after `linked` is cleared, or this port would count as a user of its own line.
  if (!line_in_use(p->line)) unhook_line(p->line);
  return 0;
}

// Unlinking frees the lines of linked ports; the second loop frees those hooked by setport but
// never linked. The fresh record makes setport fail until xc_entr is called again.
void xc_exit() {
  Kit& k = kit();
  for (int port = 0; port < kPorts; ++port)
    if (k.ports[port].linked) xc_unlk(port);
  while (!k.hooks.empty()) unhook_line(k.hooks.back().line);
  k = Kit{};
}

}  // namespace xcomms
