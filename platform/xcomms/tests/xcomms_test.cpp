// The serial kit on a booted machine: sending driven by its interrupt handler, gated
// by the modem lines, on master and slave lines, and the machine left as it was.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/ports.h"
#include "platform/pc/uart.h"
#include "platform/xcomms/xcomms.h"

namespace xcomms {
namespace {

constexpr uint16_t kBase = 0x2F8;

class Kit : public testing::Test {
 protected:
  void boot_with(int irq, pc::PeerKind peer) {
    pc::MachineConfig config = pc::default_machine();
    config.clock = pc::ClockKind::Virtual;
    config.display = pc::DisplayKind::Headless;
    config.uarts = {{kBase, pc::UartType::U16550A, irq, peer}};
    pc::boot(config, pc::ProgramKind::Console);
  }
  void TearDown() override {
    xc_exit();
    pc::reset();
  }
  std::string sent() {
    const auto& bytes = pc::find_uart(kBase)->sent();
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(Kit, SendsOnASlaveLineAndRestoresIt) {
  boot_with(10, pc::PeerKind::Modem);
  pc::Vector before = pc::interrupts::get_vector(0x72);
  uint8_t master = ports::in8(0x21), slave = ports::in8(0xA1);
  xc_entr(1);
  ASSERT_EQ(setport(kBase, 1, 10, 0, 0), 0);
  EXPECT_FALSE(pc::interrupts::get_vector(0x72) == before);
  EXPECT_EQ(ports::in8(0xA1) & 0x04, 0) << "line 10 unmasked on the slave";
  ASSERT_EQ(xc_link(0, 1), 0);
  xc_dtr(0, 1);
  for (char c : std::string("AT\r")) xc_uputc(0, c);
  EXPECT_EQ(xc_utest(0), 3);
  pc::clock::wait_ms(10);
  EXPECT_EQ(xc_utest(0), 0);
  EXPECT_EQ(sent(), "AT\r");
  xc_unlk(0);
  xc_exit();
  EXPECT_TRUE(pc::interrupts::get_vector(0x72) == before);
  EXPECT_EQ(ports::in8(0x21), master);
  EXPECT_EQ(ports::in8(0xA1), slave);
}

TEST_F(Kit, FlowControlHoldsCharactersUntilTheModemIsReady) {
  boot_with(3, pc::PeerKind::Modem);
  xc_entr(1);
  setport(kBase, 1, 3, 1, 0);
  xc_link(1, 1);
  xc_uputc(1, '+');  // DTR is down: the modem shows neither CTS nor DSR
  pc::clock::wait_ms(100);
  EXPECT_EQ(xc_utest(1), 1);
  EXPECT_EQ(sent(), "");
  xc_dtr(1, 1);  // the modem answers; its status interrupt starts the sending
  pc::clock::wait_ms(10);
  EXPECT_EQ(xc_utest(1), 0);
  EXPECT_EQ(sent(), "+");
}

TEST_F(Kit, CallsOnPortsNotDescribedOrLinked) {
  boot_with(4, pc::PeerKind::Modem);
  xc_entr(1);
  EXPECT_EQ(xc_link(2, 1), -1);
  EXPECT_EQ(xc_dtr(2, 1), -1);
  EXPECT_EQ(setport(kBase, 1, 16, 2, 0), -1);
  setport(kBase, 1, 4, 2, 0);
  EXPECT_EQ(xc_uputc(2, 'x'), -1) << "not linked yet";
  EXPECT_EQ(xc_utest(2), 0);
}

}  // namespace
}  // namespace xcomms
