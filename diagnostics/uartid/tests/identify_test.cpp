// identify_uart and check_fifo against each kind of chip the model can be.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "diagnostics/uartid/uartid.h"
#include "platform/pc/machine.h"
#include "platform/pc/ports.h"
#include "platform/pc/uart.h"

namespace uartid {
namespace {

// The expected messages spell this address out as 0x2f8, so the two change together.
constexpr uint16_t kBase = 0x2F8;

// The two optional values stand for IIR bits 7:6 as a number from 0 to 3: 1 is bit 6 alone, 2 is
// bit 7 alone. They apply with the FIFO off and on respectively.
struct Chip {
  pc::UartType type;
  bool rx_stuck = false;
  std::optional<uint8_t> fifo_status_off = std::nullopt, fifo_status_on = std::nullopt;
};

// A machine with one UART at 2F8h as given; nothing else on the bus there.
void place(const Chip& chip) {
  // Clears what the previous case left, since one test places several chips in turn.
  pc::reset();
  pc::MachineConfig config = pc::default_machine();
  config.uarts = {{.base = kBase, .type = chip.type, .irq = 3, .rx_stuck = chip.rx_stuck}};
  pc::install_serial_ports(config);
  pc::Uart* uart = pc::find_uart(kBase);
  ASSERT_NE(uart, nullptr);
  // Set on the installed chip rather than in the configuration, so this has to follow
  // install_serial_ports.
  uart->options().fifo_status_off = chip.fifo_status_off;
  uart->options().fifo_status_on = chip.fifo_status_on;
}

// What the program does for one port: the verdict, the FIFO check after a 16550A.
std::string probe(int& code) {
  // One capture spans both calls, so a FIFO warning is compared together with the verdict before
  // it.
  testing::internal::CaptureStdout();
  code = identify_uart(kBase);
  if (code == k16550A) check_fifo(kBase);
  return testing::internal::GetCapturedStdout();
}

TEST(UartId, VerdictForEachChip) {
  struct Case {
    const char* name;
    Chip chip;
    int code;
    // Compared to the letter: "Uart" comes from the first scratch check, with 55h, and "UART" from
    // every later verdict.
    std::string out;
  } cases[] = {
      {"8250", {pc::UartType::U8250}, k8250, "Uart at port 0x2f8 is a 8250.\n"},
      {"16450", {pc::UartType::U16450}, k16450, "UART at port 0x2f8 is a 16450.\n"},
      {"NS16550, bits 7:6 = 10b", {pc::UartType::U16550}, k16550,
       "UART at port 0x2f8 is a 16550.\n"
       "(NOT a 16550A, do not use the FIFO function, it's BROKEN!)\n"},
      {"16550, bits 7:6 = 01b", {pc::UartType::U16550, false, std::nullopt, 1}, k16550,
       "UART at port 0x2f8 is a 16550.\n"
       "(NOT a 16550A, do not use the FIFO function, it's BROKEN!)\n"},
      {"16550A", {pc::UartType::U16550A}, k16550A, "UART at port 0x2f8 is a 16550A.\n"},
      {"16550A that never runs empty", {pc::UartType::U16550A, true}, k16550A,
       "UART at port 0x2f8 is a 16550A.\n"
       "Unable to clear FIFO on UART at port 0x2f8 after 16 reads!\n"},
      {"bit 6 with the FIFO off", {pc::UartType::U16450, false, 1}, kUnknown,
       "Unknown UART at port 0x2f8.\n"
       "(Bits 6 and 7 of the IIR are not ZERO with the FIFO disabled.\n"},
      {"bit 7 with the FIFO off", {pc::UartType::U16550A, false, 2}, kUnknown,
       "Unknown UART at port 0x2f8.\n"
       "(Bits 6 and 7 of the IIR are not ZERO with the FIFO disabled.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    place(c.chip);
    int code = -1;
    EXPECT_EQ(probe(code), c.out);
    EXPECT_EQ(code, c.code);
  }
}

TEST(UartId, ScratchRestoredAndFifoLeftOn) {
  place({pc::UartType::U16550A});
  // 5Ah is neither of the patterns the probe writes, 55h and AAh, so reading it back proves that
  // the old value was restored.
  ports::out8(kBase + 7, 0x5A);
  int code;
  probe(code);
  EXPECT_EQ(ports::in8(kBase + 7), 0x5A);
  pc::reset();
  place({pc::UartType::U16550A});
  testing::internal::CaptureStdout();
  // Called without probe(), whose check_fifo would switch the FIFO off again before the register
  // is read.
  identify_uart(kBase);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ports::in8(kBase + 2) & 0xC0, 0xC0) << "identification leaves the FIFO enabled";
}

// With no chip to hold the 55h written to the scratch register, the first check fails and gives
// the same verdict as a real 8250.
TEST(UartId, NoDeviceReadsAsAn8250) {
  pc::reset();
  pc::MachineConfig config = pc::default_machine();
  config.uarts.clear();
  pc::install_serial_ports(config);
  int code;
  EXPECT_EQ(probe(code), "Uart at port 0x2f8 is a 8250.\n");
  EXPECT_EQ(code, k8250);
}

// A 16550A whose receiver keeps reporting data for a set number of line status reads
// after the FIFO goes off: the warning only when all 16 checks found data.
class LingeringReceiver final : public pc::PortDevice, pc::UartTimeSource {
 public:
  explicit LingeringReceiver(int ready_reads) : left_(ready_reads) {}
  uint8_t read(uint16_t offset) override {
    uint8_t value = uart_.read(offset);
    // Offset 5 is the line status register and bit 0 its data ready flag. Only reads made with the
    // FIFO off use up the count, so the status reads before that do not shorten it.
    if (offset == 5 && fifo_off_ && left_ > 0) {
      --left_;
      value |= 0x01;
    }
    return value;
  }
  void write(uint16_t offset, uint8_t value) override {
    // A write to offset 2 reaches the FIFO control register, whose bit 0 enables the FIFO;
    // check_fifo's write of 0 starts the lingering.
    if (offset == 2) fifo_off_ = (value & 1) == 0;
    uart_.write(offset, value);
  }
  // Nothing here transmits, so time never moves.
  uint64_t now_us() override { return 0; }
  // The callback is dropped, not kept: it will never run.
  uint64_t at(uint64_t, std::function<void()>) override { return 0; }
  void cancel(uint64_t) override {}

 private:
  int left_;
  bool fifo_off_ = false;
  pc::Uart uart_{{.type = pc::UartType::U16550A}, *this, nullptr};
};

TEST(UartId, FifoDrainBound) {
  // With 0 the first check finds no data; with 15 the sixteenth check finds none, after 15 reads;
  // with 16 the loop stops at its bound and the warning appears.
  for (int ready : {0, 15, 16}) {
    SCOPED_TRACE(ready);
    pc::reset();
    // Takes the serial ports off the bus so that the eight addresses are free for claim_ports.
    pc::remove_serial_ports();
    LingeringReceiver device(ready);
    ASSERT_TRUE(pc::claim_ports(kBase, 8, &device));
    testing::internal::CaptureStdout();
    check_fifo(kBase);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              ready == 16 ? "Unable to clear FIFO on UART at port 0x2f8 after 16 reads!\n" : "");
    // The bus was given a pointer to a local object, so the claim must end before the loop body
    // does.
    pc::release_ports(&device);
  }
}

}  // namespace
}  // namespace uartid
