/*
 * Builds the list of serial ports from the BIOS table or a hardware search, and lets the user put
 * one into the host settings. The list, the addresses to probe and the interrupt counter live in
 * the shared setup state, so build_port_list must run before a search has anything to probe. The
 * search looks for a UART at each address, makes it interrupt when its transmitter empties, and
 * tries the interrupt lines in turn. The divisor, the line, modem and interrupt enable registers,
 * the masks and the vectors are put back afterwards.
 */
#include "qdsetup/port_selection.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/pic.h"
#include "platform/pc/ports.h"
#include "platform/pc/uart_regs.h"
#include "qdsetup/dialogs.h"
#include "qdsetup/settings.h"
#include "qdsetup/setup_state.h"

namespace qdsetup {
namespace {

using namespace pc;  // the UART's and the 8259's register names
// The interrupt controllers.
constexpr uint16_t kPic1Command = 0x20, kPic1Mask = 0x21, kPic2Command = 0xA0,
                   kPic2Mask = 0xA1;

const uint16_t kStandardAddresses[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

bool is_standard(uint16_t base) {
  for (uint16_t a : kStandardAddresses)
    if (a == base) return true;
  return false;
}

void send_eoi() {
  // Both controllers get the EOI, so the handler need not know which one its line belongs to.
  ports::out8(kPic2Command, PIC_EOI);
  ports::out8(kPic1Command, PIC_EOI);
}

// The calibrated 1 ms wait, counted: the search's floor is the sum of these.
void wait_1ms() {
  ++state().search_waits;
  pc::clock::wait_us(1000);
}

// Bounded like the presence test's loop, so a receiver that goes bad mid-search
// cannot hang it.
void empty_receiver(uint16_t base) {
  for (int reads = 0; reads < 10000 && (ports::in8(base + UART_LSR) & UART_LSR_DR); ++reads)
    ports::in8(base + UART_RBR);
}

}  // namespace

void build_port_list() {
  SetupState& st = state();
  st.port_list = PortList{};
  st.probe_addresses.assign(std::begin(kStandardAddresses), std::end(kStandardAddresses));
  for (int i = 0; i < 4; ++i) {
    uint16_t base = bios::peek16(uint16_t(bios::kComTable + 2 * i));
    // A zero entry ends the table even if later ones are filled. Vectors go by position, not
    // address: the first and third entries get 0Ch (IRQ 4), the second and fourth 0Bh (IRQ 3).
    if (base == 0) break;
    st.port_list.entries[st.port_list.count++] = {base, uint16_t(i % 2 == 0 ? 0x0C : 0x0B)};
    // A nonstandard address joins the four standard ones, so that a later search covers it too.
    if (!is_standard(base) && st.probe_addresses.size() < size_t(kMaxPorts))
      st.probe_addresses.push_back(base);
  }
}

bool uart_present(uint16_t base) {
  uint8_t lsr = ports::in8(base + UART_LSR);
  uint8_t lcr = ports::in8(base + UART_LCR);
  ports::in8(base + UART_MSR);
  ports::in8(base + UART_MCR);
  ports::in8(base + UART_IER);
  // With DLAB set, the data register's address reaches the low divisor byte, which must hold
  // whatever is written. An address that reads FFh for want of a device fails at the first value,
  // 0.
  ports::out8(base + UART_LCR, lcr | UART_LCR_DLAB);
  uint8_t dll = ports::in8(base + UART_DLL);
  ports::in8(base + UART_DLM);  // the latch's high byte, which the test leaves alone
  for (int v = 0; v <= 254; ++v) {
    ports::out8(base + UART_DLL, uint8_t(v));
    if (ports::in8(base + UART_DLL) != v) {
      // The divisor goes back while DLAB is still set; with DLAB clear the same address is the
      // transmitter.
      ports::out8(base + UART_DLL, dll);
      ports::out8(base + UART_LCR, lcr);
      return false;
    }
  }
  ports::out8(base + UART_DLL, dll);
  // DLAB must be off here, or the reads below would return the divisor instead of emptying the
  // receiver.
  ports::out8(base + UART_LCR, lcr & ~UART_LCR_DLAB);
  // A receiver that never runs dry is a faulty port, not one to offer.
  for (int reads = 0; lsr & UART_LSR_DR; ++reads) {
    if (reads == 10000) {
      ports::out8(base + UART_LCR, lcr);
      return false;
    }
    ports::in8(base + UART_RBR);
    lsr = ports::in8(base + UART_LSR);
  }
  ports::out8(base + UART_LCR, lcr);
  return true;
}

// Sends five NUL characters and answers whether at least five interrupts came through this line's
// vector. It relies on search_hardware having enabled the transmitter interrupt and the CPU's
// interrupts, and having set 28800 bit/s: a 10-bit character then takes about 0.35 ms, well inside
// the 1 ms wait.
bool interrupt_test(uint16_t base, int line) {
  SetupState& st = state();
  uint8_t vector = irq_vector(line);
  uint16_t mask_port = line < 8 ? kPic1Mask : kPic2Mask;

  empty_receiver(base);
  // Reading the IIR drops a transmitter interrupt that is already pending.
  ports::in8(base + UART_IIR);
  send_eoi();

  st.irq_count = 0;
  // The handler captures nothing and finds the UART through this field.
  st.irq_base = base;
  wait_1ms();

  pc::Vector saved = pc::interrupts::get_vector(vector);
  pc::interrupts::set_vector(vector, pc::Vector([](pc::Registers&) {
    SetupState& s = state();
    s.irq_count = uint16_t(s.irq_count + 1);
    ports::in8(s.irq_base + UART_IIR);
    // Without the EOI the controller would hold back the line's next interrupt and the count would
    // stop at 1.
    send_eoi();
  }));
  ports::out8(mask_port, uint8_t(~((1u << (line % 8)) | 1u)));
  if (line >= 8) ports::out8(kPic1Mask, 0xFA);  // line 2 carries the second controller

  // Zeroed again, since a leftover request can fire as soon as the mask opens.
  st.irq_count = 0;
  for (int i = 0; i < 5; ++i) {
    ports::out8(base + UART_THR, 0x00);
    wait_1ms();
    empty_receiver(base);
  }

  // The line is masked before the old vector returns, so that a late interrupt from the test does
  // not reach the old handler.
  ports::out8(mask_port, 0xFE);
  if (line >= 8) ports::out8(kPic1Mask, 0xFE);
  pc::interrupts::set_vector(vector, saved);
  return st.irq_count >= 5;
}

void search_hardware() {
  SetupState& st = state();
  st.port_list = PortList{};

  uint8_t mask1 = ports::in8(kPic1Mask), mask2 = ports::in8(kPic2Mask);
  ports::out8(kPic1Mask, 0xFE);
  ports::out8(kPic2Mask, 0xFE);
  send_eoi();
  bool was_enabled = pc::interrupts::enabled();
  pc::interrupts::enable();

  for (uint16_t base : st.probe_addresses) {
    if (!uart_present(base)) continue;
    uint8_t lcr = ports::in8(base + UART_LCR), mcr = ports::in8(base + UART_MCR),
            ier = ports::in8(base + UART_IER);
    ports::out8(base + UART_LCR, lcr | UART_LCR_DLAB);
    uint8_t dll = ports::in8(base + UART_DLL), dlm = ports::in8(base + UART_DLM);
    ports::out8(base + UART_DLM, 0);
    ports::out8(base + UART_DLL, 4);  // 28800 bit/s
    // This also clears DLAB, so the next write reaches the interrupt enable register and not the
    // divisor's high byte.
    ports::out8(base + UART_LCR, UART_LCR_WLEN8);
    ports::out8(base + UART_IER, UART_IER_THRI);
    ports::out8(base + UART_FCR, UART_FCR_ENABLE);
    // On a PC, OUT2 gates the UART's interrupt onto the bus; without it no line would respond.
    ports::out8(base + UART_MCR, UART_MCR_DTR | UART_MCR_RTS | UART_MCR_OUT2);

    for (int line = 15; line >= 2; --line) {
      if (line == 8 || line == 13) continue;
      if (interrupt_test(base, line) && st.port_list.count < kMaxPorts)
        st.port_list.entries[st.port_list.count++] = {base, irq_vector(line)};
    }

    // MCR and IER go back while DLAB is still clear, since IER shares its address with the
    // divisor's high byte. The LCR comes last because the divisor needs DLAB set.
    ports::out8(base + UART_MCR, mcr);
    ports::out8(base + UART_IER, ier);
    ports::out8(base + UART_LCR, lcr | UART_LCR_DLAB);
    ports::out8(base + UART_DLL, dll);
    ports::out8(base + UART_DLM, dlm);
    ports::out8(base + UART_LCR, lcr);
  }

  ports::out8(kPic1Mask, mask1);
  ports::out8(kPic2Mask, mask2);
  send_eoi();
  if (!was_enabled) pc::interrupts::disable();
}

void list_untested_ports(const std::vector<uint16_t>& present) {
  PortList& list = state().port_list;
  list = PortList{};
  for (uint16_t base : present) {
    if (list.count == kMaxPorts) break;
    // COM1 and COM3 (3F8h, 3E8h) use IRQ 4, COM2 and COM4 (2F8h, 2E8h) IRQ 3.
    list.entries[list.count++] = {base, irq_vector((base & 0x100) ? 4 : 3), true};
  }
}

// Both numbers are the place in the list, not derived from the address: a lone port at 2F8h shows
// as COM1.
std::string port_line(int index, const PortEntry& e) {
  char text[80];
  std::snprintf(text, sizeof text, "%d. COM%d port (base 0x%s, ", index + 1, index + 1,
                hex4(e.base).c_str());
  return text + ("interrupt " + interrupt_name(uint8_t(e.vector)) + (e.untested ? ", not tested)" : ")"));
}

namespace {

// Answer X. On the PC's own ports the UARTs can be found but their interrupts cannot
// be seen: the list becomes the UARTs found, each on its standard line, marked so.
void search_hardware_screen() {
  if (pc::config().ports != pc::PortsKind::Direct) {
    search_hardware();
    return;
  }
  std::vector<uint16_t> present;
  for (uint16_t base : state().probe_addresses)
    if (uart_present(base)) present.push_back(base);
  list_untested_ports(present);
}

}  // namespace

void select_port() {
  SetupState& st = state();
  // The screen is redrawn after each answer until 0 is given. A choice goes into the settings at
  // once, so leaving neither confirms nor undoes it; a search replaces the list but leaves the
  // settings alone.
  for (;;) {
    const PortList& list = st.port_list;
    // Direct ports whose COM table could not be read: said in place of the list.
    bool unknown = list.count == 0 && !pc::com_table_problem().empty();
    int rows = unknown ? 1 : list.count;
    begin_screen(60, rows + 10);
    put_at(3, 2, "Quendal   Simplified Serial Port Selection");
    put_at(6, 4, "0. Completed, no (further) change");
    if (unknown) put_at(6, 5, "(The BIOS COM table is not known: X searches)");
    for (int i = 0; i < list.count; ++i) {
      const PortEntry& e = list.entries[i];
      put_at(6, i + 5, port_line(i, e));
      // Base and vector must both match, so a UART listed on two lines is marked at the chosen
      // one.
      if (e.base == st.host.io_ports[0] && uint8_t(e.vector) == st.host.int_vector)
        put_at(3, i + 5, "=>");
    }
    put_at(6, rows + 5, "X. Search for hardware");
    put_at(6, rows + 7, "(Note that any serial mouse will use one port)");
    put_at(3, rows + 9, "Selection: ");
    int answer = read_answer();
    if (answer == '0') return;
    if (answer == 'X') {
      search_hardware_screen();
    } else if (answer >= '1' && answer <= '0' + list.count) {
      const PortEntry& e = list.entries[answer - '1'];
      // The settings hold seven consecutive register addresses: 3F8h to 3FEh for a base of 3F8h.
      for (int k = 0; k < 7; ++k) st.host.io_ports[k] = uint16_t(e.base + k);
      st.host.int_vector = uint8_t(e.vector & 0xFF);
    }
  }
}

}  // namespace qdsetup
