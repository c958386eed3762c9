// The UARTs on a booted machine's bus: ports poked through the bus, the interrupt
// seen arriving at its vector through the controller, virtual time stepped.
#include <gtest/gtest.h>

#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/ports.h"
#include "platform/pc/uart.h"

namespace pc {
namespace {

constexpr uint16_t kCom1 = 0x3F8, kCom3 = 0x3E8;

class UartBus : public testing::Test {
 protected:
  void SetUp() override {
    MachineConfig config = default_machine();
    config.clock = ClockKind::Virtual;
    config.display = DisplayKind::Headless;
    config.uarts = {{kCom1, UartType::U16550A, 4, PeerKind::None},
                    {kCom3, UartType::U16450, 4, PeerKind::None}};
    boot(config, ProgramKind::Console);
    // IRQ 4's handler: clears COM1's interrupt only, as a driver for COM1 alone would.
    interrupts::set_vector(0x0C, Vector([this](Registers&) {
                             ++taken;
                             ports::in8(kCom1 + UART_IIR);
                             ports::out8(0x20, 0x20);
                           }));
    ports::out8(0x21, ports::in8(0x21) & ~0x10);
  }
  void TearDown() override { reset(); }
  int taken = 0;
};

TEST_F(UartBus, ThreInterruptReachesItsVector) {
  ports::out8(kCom1 + UART_MCR, UART_MCR_OUT2);
  ports::out8(kCom1 + UART_IER, UART_IER_THRI);
  interrupts::window();
  EXPECT_EQ(taken, 1);
  ports::out8(kCom1 + UART_THR, 'x');
  clock::wait_us(find_uart(kCom1)->char_time_us() - 1);
  EXPECT_EQ(taken, 1);
  clock::wait_us(1);
  EXPECT_EQ(taken, 2) << "one character time after the byte";
  // Loopback holds the output back; leaving it lets the pending THRE through.
  ports::out8(kCom1 + UART_MCR, UART_MCR_OUT2 | UART_MCR_LOOP);
  ports::out8(kCom1 + UART_THR, 'y');
  clock::wait_us(find_uart(kCom1)->char_time_us());
  EXPECT_EQ(taken, 2);
  ports::out8(kCom1 + UART_MCR, UART_MCR_OUT2);
  EXPECT_EQ(taken, 3);
  EXPECT_EQ(ports::in8(kCom1 + UART_RBR), 'y') << "looped back, not sent";
}

TEST_F(UartBus, SharedLineIsHeldByEitherUart) {
  // COM3 raises IRQ 4 and nobody clears it: the line stays up, so COM1's requests
  // make no new edge, as on a real ISA bus.
  ports::out8(kCom3 + UART_MCR, UART_MCR_OUT2);
  ports::out8(kCom3 + UART_IER, UART_IER_THRI);
  interrupts::window();
  EXPECT_EQ(taken, 1);
  ports::out8(kCom1 + UART_MCR, UART_MCR_OUT2);
  ports::out8(kCom1 + UART_IER, UART_IER_THRI);
  ports::out8(kCom1 + UART_IER, 0);
  ports::out8(kCom1 + UART_IER, UART_IER_THRI);
  EXPECT_EQ(taken, 1);
  // Once COM3 lets go, COM1's next request is seen.
  ports::out8(kCom3 + UART_IER, 0);
  ports::out8(kCom1 + UART_IER, 0);
  ports::out8(kCom1 + UART_IER, UART_IER_THRI);
  EXPECT_EQ(taken, 2);
}

TEST_F(UartBus, PortsOfTheConfiguredUartsOnly) {
  EXPECT_EQ(ports::in8(0x2F8 + UART_LSR), 0xFF) << "no UART at 2F8h on this machine";
  EXPECT_EQ(ports::in8(kCom1 + UART_LSR), 0x60);
  ASSERT_NE(find_uart(kCom3), nullptr);
  EXPECT_EQ(find_uart(0x2F8), nullptr);
}

}  // namespace
}  // namespace pc
