// The UART chip alone, poked at its register offsets on a test clock: the interrupt
// output, the transmit timing and the modem lines, checked as a program would see them.
#include <gtest/gtest.h>

#include <map>

#include "platform/pc/uart_chip.h"

namespace pc {
namespace {

// Each test builds a Bench, which joins one Uart to a StepClock and keeps the chip's latest
// interrupt output in irq. Time stands still until step() is called, so a test can stop one
// microsecond short of an event and then cross it. Register accesses go through in() and out() and
// act at once. Many reads change the chip, since IIR, LSR, MSR and RBR reads can each clear
// something, so the order of the checks is part of each test.
class StepClock final : public UartTimeSource {
 public:
  uint64_t now_us() override { return now_; }
  uint64_t at(uint64_t when_us, std::function<void()> fn) override {
    timers_[next_id_] = {when_us, std::move(fn)};
    return next_id_++;
  }
  void cancel(uint64_t id) override { timers_.erase(id); }
  // Advances time, running each timer that falls due in time order.
  void step(uint64_t us) {
    // The end is fixed first, so a timer set by a callback still runs in this same step if it
    // falls due by then.
    uint64_t end = now_ + us;
    for (;;) {
      auto due = timers_.end();
      // The map is ordered by id, not by time, so every timer is looked at. The strict comparison
      // leaves a tie to the lower id, the one set first.
      for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->second.first <= end && (due == timers_.end() || it->second.first < due->second.first))
          due = it;
      if (due == timers_.end()) break;
      // The clock stands at the timer's own due time while its callback runs, so a follow-up timer
      // counted from now_us() does not drift to the end of the step.
      now_ = due->second.first;
      // The callback is moved out and its entry erased before the call, so it may set or cancel
      // timers without destroying the function being run.
      auto fn = std::move(due->second.second);
      timers_.erase(due);
      fn();
    }
    now_ = end;
  }

 private:
  uint64_t now_ = 0, next_id_ = 1;
  std::map<uint64_t, std::pair<uint64_t, std::function<void()>>> timers_;
};

struct Bench {
  // The callback captures this, so a Bench must stay where it was built.
  explicit Bench(UartOptions options = {})
      : uart(options, clock, [this](bool level) { irq = level; }) {}
  uint8_t in(uint16_t offset) { return uart.read(offset); }
  void out(uint16_t offset, uint8_t value) { uart.write(offset, value); }
  // Declaration order matters: clock and irq are initialised before uart, which uses both, and
  // outlive it on destruction.
  StepClock clock;
  bool irq = false;
  Uart uart;
};

TEST(UartChip, ResetValues) {
  Bench b;
  EXPECT_EQ(b.in(UART_IER), 0x00);
  EXPECT_EQ(b.in(UART_IIR), 0x01);
  EXPECT_EQ(b.in(UART_LCR), 0x00);
  EXPECT_EQ(b.in(UART_MCR), 0x00);
  EXPECT_EQ(b.in(UART_LSR), 0x60);
  EXPECT_EQ(b.in(UART_MSR), 0x00);
  EXPECT_EQ(b.in(UART_SCR), 0x00);
  // DLAB turns offsets 0 and 1 into the divisor latch, which starts at 000Ch, or 12.
  b.out(UART_LCR, UART_LCR_DLAB);
  EXPECT_EQ(b.in(UART_DLL), 0x0C);
  EXPECT_EQ(b.in(UART_DLM), 0x00);
  EXPECT_FALSE(b.irq);
}

TEST(UartChip, ThreRaisedOnEnableAndOneCharacterAfterEachByte) {
  Bench b;
  b.out(UART_MCR, UART_MCR_OUT2);
  b.out(UART_IER, UART_IER_THRI);
  EXPECT_TRUE(b.irq) << "IER bit 1 going on with THR empty";
  EXPECT_EQ(b.in(UART_IIR), UART_IIR_THRI);
  EXPECT_FALSE(b.irq) << "an IIR read reporting THRE clears it";
  EXPECT_EQ(b.in(UART_IIR), UART_IIR_NO_INT);

  b.out(UART_THR, 'A');
  EXPECT_EQ(b.in(UART_LSR) & (UART_LSR_THRE | UART_LSR_TEMT), 0);
  uint64_t char_time = b.uart.char_time_us();
  // 12 * 10,000,000 / 115200 is 1041.67, rounded up to 1042. LCR is still 0 here, and the time is
  // that of 10 bits all the same.
  EXPECT_EQ(char_time, 1042u);  // divisor 12: 9600 baud, 10 bits
  b.clock.step(char_time - 1);
  EXPECT_FALSE(b.irq);
  EXPECT_TRUE(b.uart.sent().empty());
  b.clock.step(1);
  EXPECT_TRUE(b.irq);
  EXPECT_EQ(b.in(UART_LSR) & UART_LSR_THRE, UART_LSR_THRE);
  ASSERT_EQ(b.uart.sent().size(), 1u);
  EXPECT_EQ(b.uart.sent().front(), 'A');

  b.out(UART_THR, 'B');
  EXPECT_FALSE(b.irq) << "a THR write clears the pending THRE";
  b.clock.step(char_time);
  EXPECT_TRUE(b.irq);
  b.out(UART_IER, 0);
  EXPECT_FALSE(b.irq);
  b.out(UART_IER, UART_IER_THRI);
  EXPECT_TRUE(b.irq) << "raised again when enabled with THR empty";
}

TEST(UartChip, DivisorSetsCharacterTime) {
  Bench b;
  b.out(UART_LCR, UART_LCR_DLAB | 0x03);
  b.out(UART_DLL, 0x01);
  b.out(UART_DLM, 0x00);
  EXPECT_EQ(b.in(UART_DLL), 0x01);
  EXPECT_EQ(b.uart.char_time_us(), 87u);  // 115200 baud
  b.out(UART_DLM, 0x01);
  // The latch now holds 0101h, or 257, and the sum rounds up to 22310. The unsigned suffix
  // matters, as 2,570,000,000 does not fit a 32-bit int.
  EXPECT_EQ(b.uart.char_time_us(), (257u * 10'000'000 + 115199) / 115200);
  b.out(UART_LCR, 0x03);
  b.out(UART_IER, 0x0F);
  EXPECT_EQ(b.in(UART_IER), 0x0F) << "offset 1 is IER again with DLAB off";
  b.out(UART_IER, 0xFF);
  EXPECT_EQ(b.in(UART_IER), 0x0F) << "IER keeps its low 4 bits";
}

TEST(UartChip, Out2AndLoopbackGateTheInterruptOutput) {
  struct Case {
    uint8_t mcr;
    bool reaches_bus;
  } cases[] = {
      {0x00, false},
      {UART_MCR_OUT2, true},
      {UART_MCR_OUT2 | UART_MCR_DTR | UART_MCR_RTS, true},
      {UART_MCR_OUT2 | UART_MCR_LOOP, false},
      {UART_MCR_LOOP, false},
  };
  for (const Case& c : cases) {
    Bench b;
    b.out(UART_MCR, c.mcr);
    b.out(UART_IER, UART_IER_THRI);
    EXPECT_EQ(b.irq, c.reaches_bus) << "MCR " << int(c.mcr);
    // This read clears the pending THRE, so it has to follow the check of irq.
    EXPECT_EQ(b.in(UART_IIR), UART_IIR_THRI) << "the chip itself still reports it";
  }
}

TEST(UartChip, McrKeepsFiveBitsAndLoopbackMirrorsItInMsr) {
  Bench b;
  b.out(UART_MCR, 0xFF);
  EXPECT_EQ(b.in(UART_MCR), 0x1F);
  // The probe Linux uses: loopback with RTS and OUT2 shows CTS and DCD.
  b.out(UART_MCR, 0x1A);
  // 1Ah is LOOP, OUT2 and RTS: RTS shows as CTS (10h) and OUT2 as DCD (80h), making 90h. The read
  // also drops the deltas so far, so the next ones come from the next MCR write alone.
  EXPECT_EQ(b.in(UART_MSR) & 0xF0, 0x90);
  b.out(UART_MCR, UART_MCR_LOOP | UART_MCR_DTR | UART_MCR_OUT1);
  // Read once and kept, because a second read would find the deltas gone.
  uint8_t msr = b.in(UART_MSR);
  EXPECT_EQ(msr & 0xF0, UART_MSR_DSR | UART_MSR_RI);
  // CTS and DCD fell and DSR rose, giving three deltas. RI rose too, but that sets no TERI.
  EXPECT_EQ(msr & 0x0F, UART_MSR_DCTS | UART_MSR_DDSR | UART_MSR_DDCD);
  b.out(UART_MCR, UART_MCR_LOOP);
  EXPECT_EQ(b.in(UART_MSR), UART_MSR_DDSR | UART_MSR_TERI) << "TERI on RI going low only";
  EXPECT_EQ(b.in(UART_MSR), 0x00) << "reading clears the deltas";
}

TEST(UartChip, LoopbackModeSendsToOwnReceiverNotTheLine) {
  Bench b({.peer = PeerKind::Modem});
  b.out(UART_MCR, UART_MCR_LOOP);
  b.uart.receive('x');  // the line's input is cut off
  b.out(UART_THR, 'Q');
  b.clock.step(b.uart.char_time_us());
  EXPECT_EQ(b.in(UART_LSR) & UART_LSR_DR, UART_LSR_DR);
  EXPECT_EQ(b.in(UART_RBR), 'Q');
  EXPECT_EQ(b.in(UART_LSR) & UART_LSR_DR, 0);
  EXPECT_TRUE(b.uart.sent().empty());
}

TEST(UartChip, PeersDriveTheModemLines) {
  struct Case {
    PeerKind peer;
    uint8_t mcr;
    uint8_t lines;
  } cases[] = {
      {PeerKind::None, UART_MCR_DTR | UART_MCR_RTS, 0x00},
      {PeerKind::Modem, 0x00, 0x00},
      {PeerKind::Modem, UART_MCR_RTS, 0x00},
      {PeerKind::Modem, UART_MCR_DTR, UART_MSR_CTS | UART_MSR_DSR | UART_MSR_DCD},
      {PeerKind::Loopback, UART_MCR_RTS, UART_MSR_CTS},
      {PeerKind::Loopback, UART_MCR_DTR, UART_MSR_DSR | UART_MSR_DCD},
      {PeerKind::Loopback, UART_MCR_DTR | UART_MCR_RTS,
       UART_MSR_CTS | UART_MSR_DSR | UART_MSR_DCD},
  };
  for (const Case& c : cases) {
    Bench b({.peer = c.peer});
    b.out(UART_MCR, c.mcr);
    // The mask drops the delta bits, which the rising lines have set as well.
    EXPECT_EQ(b.in(UART_MSR) & 0xF0, c.lines) << "peer " << int(c.peer) << " MCR " << int(c.mcr);
  }
}

TEST(UartChip, ModemStatusInterruptOnDeltaAndLoopbackPlugEchoes) {
  Bench b({.peer = PeerKind::Loopback});
  // THRI stays off, so the byte sent below raises only the receive interrupt.
  b.out(UART_IER, UART_IER_MSI | UART_IER_RDI);
  b.out(UART_MCR, UART_MCR_OUT2 | UART_MCR_DTR);
  EXPECT_TRUE(b.irq);
  EXPECT_EQ(b.in(UART_IIR), UART_IIR_MSI);
  EXPECT_EQ(b.in(UART_MSR), UART_MSR_DSR | UART_MSR_DCD | UART_MSR_DDSR | UART_MSR_DDCD);
  EXPECT_FALSE(b.irq);
  b.out(UART_THR, '+');
  b.clock.step(b.uart.char_time_us());
  // Unlike MCR loopback, the plug sits on the line, so the byte counts as sent and also comes
  // back.
  EXPECT_EQ(b.uart.sent().size(), 1u);
  EXPECT_TRUE(b.irq);
  EXPECT_EQ(b.in(UART_IIR), UART_IIR_RDI);
  EXPECT_EQ(b.in(UART_RBR), '+');
  EXPECT_FALSE(b.irq);
}

TEST(UartChip, InterruptPriorityAndClearing) {
  Bench b({.peer = PeerKind::Modem});
  b.out(UART_MCR, UART_MCR_OUT2 | UART_MCR_DTR);  // modem lines rise: MSR deltas
  b.out(UART_IER, 0x0F);                          // THRE goes pending too
  b.uart.receive('1');
  b.uart.receive('2');  // no FIFO: overrun
  // Reading IIR does not clear a line status interrupt; the LSR read below does, which uncovers
  // the received data.
  EXPECT_EQ(b.in(UART_IIR), UART_IIR_RLSI);
  EXPECT_EQ(b.in(UART_LSR) & (UART_LSR_OE | UART_LSR_DR), UART_LSR_OE | UART_LSR_DR);
  EXPECT_EQ(b.in(UART_LSR) & UART_LSR_OE, 0) << "reading LSR clears OE";
  EXPECT_EQ(b.in(UART_IIR), UART_IIR_RDI);
  EXPECT_EQ(b.in(UART_RBR), '2') << "the newer character overwrote the older";
  EXPECT_EQ(b.in(UART_IIR), UART_IIR_THRI);
  // The IIR read before this one cleared THRE by reporting it, so modem status, the lowest
  // priority, shows now.
  EXPECT_EQ(b.in(UART_IIR), UART_IIR_MSI);
  b.in(UART_MSR);
  EXPECT_EQ(b.in(UART_IIR), UART_IIR_NO_INT);
  EXPECT_FALSE(b.irq);
}

TEST(UartChip, FifoTriggerLevelAndCharacterTimeout) {
  Bench b;
  b.out(UART_MCR, UART_MCR_OUT2);
  b.out(UART_IER, UART_IER_RDI);
  b.out(UART_FCR, 0x40 | UART_FCR_ENABLE);  // trigger at 4
  for (uint8_t c : {'a', 'b', 'c'}) b.uart.receive(c);
  EXPECT_EQ(b.in(UART_IIR), 0xC0 | UART_IIR_NO_INT);
  // Three characters are below the trigger of 4, so only four character times without a read bring
  // them to notice.
  b.clock.step(4 * b.uart.char_time_us());
  EXPECT_EQ(b.in(UART_IIR), 0xC0 | UART_IIR_CTI);
  EXPECT_EQ(b.in(UART_RBR), 'a');
  EXPECT_EQ(b.in(UART_IIR), 0xC0 | UART_IIR_NO_INT) << "a read restarts the timeout";
  b.uart.receive('d');
  b.uart.receive('e');
  // After 'a' was read, 'b' and 'c' remained; 'd' and 'e' bring the count to 4, the trigger level.
  EXPECT_EQ(b.in(UART_IIR), 0xC0 | UART_IIR_RDI);
  // Turning the FIFO off resets it.
  b.out(UART_FCR, 0x00);
  EXPECT_EQ(b.in(UART_LSR) & UART_LSR_DR, 0);
  EXPECT_EQ(b.in(UART_IIR), UART_IIR_NO_INT);
}

TEST(UartChip, TransmitFifoSendsEachByteOneCharacterApart) {
  Bench b;
  b.out(UART_FCR, UART_FCR_ENABLE);
  for (uint8_t c : {'x', 'y', 'z'}) b.out(UART_THR, c);
  uint64_t t = b.uart.char_time_us();
  b.clock.step(2 * t);
  EXPECT_EQ(b.uart.sent().size(), 2u);
  EXPECT_EQ(b.in(UART_LSR) & UART_LSR_THRE, 0);
  b.clock.step(t);
  EXPECT_EQ(std::string(b.uart.sent().begin(), b.uart.sent().end()), "xyz");
  EXPECT_EQ(b.in(UART_LSR) & UART_LSR_THRE, UART_LSR_THRE);
}

TEST(UartChip, TypesDifferInScratchAndFifoStatus) {
  // The two fifo_status options override what the type would report. The 16450 row gives 2 in both
  // states, since enabling a FIFO changes nothing there.
  struct Case {
    UartOptions options;
    bool scratch;
    uint8_t fifo_off, fifo_on;  // IIR bits 7:6
  } cases[] = {
      {{.type = UartType::U8250}, false, 0, 0},
      {{.type = UartType::U16450}, true, 0, 0},
      {{.type = UartType::U16550}, true, 0, 2},
      {{.type = UartType::U16550A}, true, 0, 3},
      {{.type = UartType::U16550, .fifo_status_on = 1}, true, 0, 1},
      {{.type = UartType::U16450, .fifo_status_off = 2}, true, 2, 2},
  };
  for (const Case& c : cases) {
    Bench b(c.options);
    SCOPED_TRACE(int(c.options.type));
    b.out(UART_SCR, 0x55);
    EXPECT_EQ(b.in(UART_SCR) == 0x55, c.scratch);
    b.out(UART_FCR, 0x00);
    EXPECT_EQ(b.in(UART_IIR) >> 6, c.fifo_off);
    b.out(UART_FCR, UART_FCR_ENABLE);
    EXPECT_EQ(b.in(UART_IIR) >> 6, c.fifo_on);
  }
}

TEST(UartChip, StuckReceiverReportsDataForEver) {
  Bench b({.rx_stuck = true});
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(b.in(UART_LSR) & UART_LSR_DR, UART_LSR_DR);
    // Elsewhere this read empties the receiver and drops DR. Here DR stays set, so a loop that
    // drains until it falls would not end.
    b.in(UART_RBR);
  }
}

}  // namespace
}  // namespace pc
