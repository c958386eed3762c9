// The port selection screen and the hardware search: the binary on machine files, and
// the search in-process for what it must leave as it found it.
#include <gtest/gtest.h>

#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/ports.h"
#include "qdsetup/port_selection.h"
#include "qdsetup/settings.h"
#include "qdsetup/setup_state.h"
#include "qdsetup/tests/harness.h"

namespace {

using namespace qdsetup_test;

const char* const kFourBios = "[bios]\ncom = 0x3F8 0x2F8 0x3E8\n";

TEST(SelectPort, ScreenMarksTheCurrentPortAndTakesADigit) {
  Drive d;
  d.make_programs();
  // 5 is not on the list; 3 chooses COM3 (3E8, IRQ4 as the third BIOS entry).
  Result r = d.run("a\n5\n3\n0\ns\n", kFourBios);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_GE(r.screens.size(), 4u);
  const Screen& s = r.screens[1];
  EXPECT_AT(s, 1, 1, "#" + std::string(58, '#') + "#");
  EXPECT_AT(s, 3, 2, "Quendal   Simplified Serial Port Selection");
  EXPECT_AT(s, 6, 4, "0. Completed, no (further) change");
  EXPECT_AT(s, 3, 5, "=> 1. COM1 port (base 0x03F8, interrupt IRQ4)");
  EXPECT_AT(s, 3, 6, "   2. COM2 port (base 0x02F8, interrupt IRQ3)");
  EXPECT_AT(s, 3, 7, "   3. COM3 port (base 0x03E8, interrupt IRQ4)");
  EXPECT_AT(s, 6, 8, "X. Search for hardware");
  EXPECT_AT(s, 6, 10, "(Note that any serial mouse will use one port)");
  EXPECT_AT(s, 3, 12, "Selection: ");
  EXPECT_AT(s, 1, 13, "#" + std::string(58, '#') + "#");
  EXPECT_EQ(row_text(s, 14), "");
  EXPECT_NE(s.header.find("cursor=13,11"), std::string::npos) << s.header;
  // 5 changed nothing (no new screen); after 3 the marker is on COM3.
  EXPECT_AT(r.screens[2], 3, 7, "=>");
  EXPECT_AT(r.screens[2], 3, 5, "  ");
  EXPECT_TRUE(r.screens[3].contains("Simplified Setup"));
  EXPECT_TRUE(r.first_with("A. Select serial port (currently COM3)"));

  std::string rezozo = read_file(d.file("REZOZO.EXE"));
  for (int k = 0; k < 7; ++k) EXPECT_EQ(get16(rezozo, kBlockAt + 44 + 2 * k), 0x3E8 + k);
  EXPECT_EQ(uint8_t(rezozo[kBlockAt + 76]), 0x0C);
}

TEST(SelectPort, EmptyBiosTableLeavesOnlyTheFixedLines) {
  Drive d;
  d.make_programs();
  Result r = d.run("a\n1\n0\nq\n", "[bios]\ncom = 0\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Screen* s = r.first_with("Serial Port Selection");
  ASSERT_NE(s, nullptr);
  EXPECT_AT(*s, 6, 4, "0. Completed, no (further) change");
  EXPECT_AT(*s, 6, 5, "X. Search for hardware");
  EXPECT_AT(*s, 6, 7, "(Note that any serial mouse will use one port)");
  EXPECT_AT(*s, 3, 9, "Selection: ");
  EXPECT_AT(*s, 1, 10, "#");
  EXPECT_TRUE(r.first_with("A. Select serial port (currently 0x03F8/IRQ4)"));
}

// UARTs on IRQ 3, on IRQ 10 and on IRQ 5 at an address only the BIOS names; one with a
// stuck receiver and a BIOS address without any UART are never listed.
const char* const kSearchMachine =
    "[bios]\ncom = 0x2E0 0x3F8 0x2F8 0x3E8\n"
    "[uart 0x3F8]\ntype = 16550A\nirq = 3\n"
    "[uart 0x2F8]\ntype = 16450\nirq = 10\n"
    "[uart 0x3E8]\ntype = 16550A\nirq = 4\nrx_stuck = yes\n"
    "[uart 0x2E0]\ntype = 8250\nirq = 5\n";

TEST(SearchHardware, FindsEachUartOnTheLineItRaises) {
  Drive d;
  d.make_programs();
  Result r = d.run("a\nx\n2\n0\ns\n", kSearchMachine);
  ASSERT_EQ(r.status, 0) << r.err;
  const Screen* s = r.first_with("interrupt IRQ10");
  ASSERT_NE(s, nullptr);
  EXPECT_AT(*s, 6, 5, "1. COM1 port (base 0x03F8, interrupt IRQ3)");
  EXPECT_AT(*s, 6, 6, "2. COM2 port (base 0x02F8, interrupt IRQ10)");
  EXPECT_AT(*s, 6, 7, "3. COM3 port (base 0x02E0, interrupt IRQ5)");
  EXPECT_AT(*s, 6, 8, "X. Search for hardware");
  EXPECT_FALSE(s->contains("0x03E8"));
  EXPECT_FALSE(s->contains("0x02E8"));

  std::string rezozo = read_file(d.file("REZOZO.EXE"));
  EXPECT_EQ(get16(rezozo, kBlockAt + 44), 0x2F8);
  EXPECT_EQ(uint8_t(rezozo[kBlockAt + 76]), 0x72);
  EXPECT_EQ(uint8_t(rezozo[kOperandAt]), 0x72);
  for (const char* name : kTrailerPrograms) {
    std::string f = read_file(d.file(name));
    EXPECT_EQ(uint8_t(f[f.size() - 150 + 16]), 0x72) << name;
  }
  // After the search the COM numbers are positions in the found list.
  EXPECT_TRUE(r.first_with("A. Select serial port (currently COM2)"));
}

class SearchInProcess : public ::testing::Test {
 protected:
  void boot(std::vector<pc::UartConfig> uarts) {
    pc::MachineConfig config = pc::default_machine();
    config.clock = pc::ClockKind::Virtual;
    config.display = pc::DisplayKind::Headless;
    config.uarts = std::move(uarts);
    config.bios_com = {0, 0, 0, 0};
    pc::boot(config, pc::ProgramKind::Screen);
    qdsetup::reset_state();
  }
  void TearDown() override { pc::reset(); }
};

TEST_F(SearchInProcess, LeavesMasksVectorsAndUartsAsFound) {
  boot({{0x3F8, pc::UartType::U16550A, 4, pc::PeerKind::Modem, false},
        {0x2E8, pc::UartType::U16450, 11, pc::PeerKind::None, false}});
  ports::out8(0x21, 0xB8);
  ports::out8(0xA1, 0x9D);
  pc::Vector v0C = pc::interrupts::get_vector(0x0C), v73 = pc::interrupts::get_vector(0x73);
  // A port set up by some program: 2400 bit/s, 7E1, DTR, receive interrupts on.
  ports::out8(0x3FB, 0x80);
  ports::out8(0x3F8, 0x30);
  ports::out8(0x3F9, 0x00);
  ports::out8(0x3FB, 0x1A);
  ports::out8(0x3F9, 0x01);
  ports::out8(0x3FC, 0x01);

  qdsetup::build_port_list();
  qdsetup::search_hardware();

  const qdsetup::PortList& list = qdsetup::state().port_list;
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.entries[0].base, 0x3F8);
  EXPECT_EQ(list.entries[0].vector, 0x0C);
  EXPECT_EQ(list.entries[1].base, 0x2E8);
  EXPECT_EQ(list.entries[1].vector, 0x73);
  // Twelve lines per UART, six 1 ms waits per line.
  EXPECT_EQ(qdsetup::state().search_waits, 2u * 12 * 6);

  EXPECT_EQ(ports::in8(0x21), 0xB8);
  EXPECT_EQ(ports::in8(0xA1), 0x9D);
  EXPECT_TRUE(pc::interrupts::get_vector(0x0C) == v0C);
  EXPECT_TRUE(pc::interrupts::get_vector(0x73) == v73);
  EXPECT_EQ(ports::in8(0x3FB), 0x1A);
  EXPECT_EQ(ports::in8(0x3F9), 0x01);
  EXPECT_EQ(ports::in8(0x3FC), 0x01);
  ports::out8(0x3FB, 0x9A);
  EXPECT_EQ(ports::in8(0x3F8), 0x30);
  EXPECT_EQ(ports::in8(0x3F9), 0x00);
}

TEST_F(SearchInProcess, PresenceTest) {
  boot({{0x3F8, pc::UartType::U8250, 4, pc::PeerKind::None, false},
        {0x2F8, pc::UartType::U16550A, 3, pc::PeerKind::None, true}});
  EXPECT_TRUE(qdsetup::uart_present(0x3F8));
  EXPECT_FALSE(qdsetup::uart_present(0x2F8));  // the receiver never runs dry
  EXPECT_FALSE(qdsetup::uart_present(0x3E8));  // nothing there
}

}  // namespace

namespace {

// On the PC's own ports a search lists the UARTs it found on their standard lines,
// marked as not tested, in place of what was listed before.
TEST(SearchDirect, FoundPortsAreListedOnStandardLinesAsNotTested) {
  qdsetup::reset_state();
  qdsetup::state().port_list.entries[0] = {0x3E8, 0x0F, false};
  qdsetup::state().port_list.count = 1;
  qdsetup::list_untested_ports({0x3F8, 0x2E8});
  const qdsetup::PortList& list = qdsetup::state().port_list;
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(qdsetup::port_line(0, list.entries[0]), "1. COM1 port (base 0x03F8, interrupt IRQ4, not tested)");
  EXPECT_EQ(qdsetup::port_line(1, list.entries[1]), "2. COM2 port (base 0x02E8, interrupt IRQ3, not tested)");
  EXPECT_EQ(qdsetup::port_line(0, {0x2F8, 0x0B, false}), "1. COM1 port (base 0x02F8, interrupt IRQ3)");
  qdsetup::reset_state();
}

}  // namespace
