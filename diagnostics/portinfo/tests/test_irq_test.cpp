// portinfo in-process on machines built for each case: what the IRQ test finds, how
// long it takes on the clock, what reaches the line, and what it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "diagnostics/portinfo/portinfo.h"
#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/ports.h"
#include "platform/pc/uart.h"

namespace portinfo {
namespace {

// `com` is the BIOS table in COM order, with 0 for a port that is not there: {0, 0x2F8, 0, 0}
// lists COM2 alone. The chips come separately in `uarts`, so a case must give the same base in
// both for the program to find its modem.
pc::MachineConfig machine(std::array<uint16_t, 4> com, std::vector<pc::UartConfig> uarts) {
  pc::MachineConfig config = pc::default_machine();
  config.clock = pc::ClockKind::Virtual;
  config.display = pc::DisplayKind::Headless;
  config.bios_com = com;
  config.uarts = std::move(uarts);
  return config;
}

// Row `r` (from 0) as the screen shows it, CP437 bytes.
std::string screen_row(int r) {
  // All 80 cells are kept, trailing blanks included, so a caller that wants only the text has to
  // trim it.
  std::string row;
  for (int col = 0; col < 80; ++col) row += char(bios::text_screen().at(col, r).ch);
  return row;
}

// Row 5, the results.
std::string result_row() { return screen_row(4); }

// Each argument must be 12 characters wide, blanks included: five bars, 27 characters of labels
// and four times 12 make the 80 that screen_row returns. A field of any other width fails the
// comparison whatever the program drew.
std::string row5(const char* com1, const char* com2, const char* com3, const char* com4) {
  const std::string v = "\xB3";
  return v + "COM1  " + com1 + v + " COM2  " + com2 + v + " COM3  " + com3 + v + " COM4  " +
         com4 + v;
}

// `base` must be a chip of the booted machine, as the pointer from find_uart is used unchecked.
int sent(uint16_t base, char ch) {
  const auto& bytes = pc::find_uart(base)->sent();
  return int(std::count(bytes.begin(), bytes.end(), uint8_t(ch)));
}

struct Outcome {
  std::string row;
  uint64_t seconds;
};

// The clock is read after the boot, so only the program's own time counts, and the division drops
// the fraction: 3.9 seconds give 3. The machine stays up on return, which lets the caller still
// ask its UARTs what was sent and how DTR stands.
Outcome run(const pc::MachineConfig& config) {
  pc::boot(config, pc::ProgramKind::Screen);
  uint64_t start = pc::clock::now_us();
  char name[] = "portinfo";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(portinfo_main({1, argv}), 0);
  return {result_row(), (pc::clock::now_us() - start) / 1'000'000};
}

class PortInfo : public testing::Test {
 protected:
  // The reset waits until the test body is over, because the bodies look at the UARTs after the
  // program has ended.
  void TearDown() override { pc::reset(); }
};

// Direct ports without a table to go by: the screen says why, and shows no table.
TEST_F(PortInfo, AnUnknownTableIsSaidInsteadOfShown) {
  pc::boot(machine({0, 0, 0, 0}, {}), pc::ProgramKind::Screen);
  EXPECT_EQ(show_unknown_table("the PC's BIOS data area cannot be read from /dev/mem: denied"), 1);
  // Trims the blanks on the right. On a blank row find_last_not_of gives npos, and npos + 1 wraps
  // to 0, so the result is an empty string.
  auto row = [](int r) {
    std::string text = screen_row(r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(0), "The BIOS COM table is not known, so there are no ports to report:");
  EXPECT_EQ(row(1), "the PC's BIOS data area cannot be read from /dev/mem: denied");
  EXPECT_NE(row(3).find("[bios]"), std::string::npos);
  EXPECT_EQ(result_row().find("COM1"), std::string::npos);
}

TEST_F(PortInfo, Com1OnIrq4Only) {
  auto out = run(machine({0x3F8, 0, 0, 0}, {{0x3F8, pc::UartType::U16550A, 4, pc::PeerKind::Modem}}));
  EXPECT_EQ(out.row, row5("3F8    4    ", "N/A   N/A   ", "N/A   N/A   ", "N/A   N/A   "));
  // Three seconds and a single '+' mean one try: IRQ 4 comes first, and its success spares the
  // port the try on IRQ 3.
  EXPECT_EQ(out.seconds, 3u);
  EXPECT_EQ(sent(0x3F8, '+'), 1);
  EXPECT_FALSE(pc::find_uart(0x3F8)->dtr()) << "DTR dropped at the end";
}

TEST_F(PortInfo, PortOnIrq3ShowsTestingForSixSeconds) {
  std::string during;
  auto config = machine({0, 0x2F8, 0, 0}, {{0x2F8, pc::UartType::U16450, 3, pc::PeerKind::Modem}});
  pc::boot(config, pc::ProgramKind::Screen);
  // Set between the boot and the program's start, which is why this test does not use run(). The
  // callback fires as the program's waits move the virtual clock, 0.1 seconds before the six are
  // up, and catches the row while the second try is still on.
  pc::clock::at(pc::clock::now_us() + 5'900'000, [&] { during = result_row(); });
  char name[] = "portinfo";
  char* argv[] = {name, nullptr};
  uint64_t start = pc::clock::now_us();
  EXPECT_EQ(portinfo_main({1, argv}), 0);
  EXPECT_EQ((pc::clock::now_us() - start) / 1'000'000, 6u);
  // COM1 is already settled while COM3 and COM4 are blank: the ports are filled in from left to
  // right, each after its own test.
  EXPECT_EQ(during, row5("N/A   N/A   ", "2F8  testing", "            ", "            "));
  EXPECT_EQ(result_row(), row5("N/A   N/A   ", "2F8    3    ", "N/A   N/A   ", "N/A   N/A   "));
  // The first try on IRQ 4 sends too; only its transmit interrupt goes unseen.
  EXPECT_EQ(sent(0x2F8, '+'), 2);
}

TEST_F(PortInfo, Com4TestedWithItsOwnAddress) {
  auto out = run(machine({0, 0, 0, 0x2E8}, {{0x2E8, pc::UartType::U16550A, 4, pc::PeerKind::Modem}}));
  EXPECT_EQ(out.row, row5("N/A   N/A   ", "N/A   N/A   ", "N/A   N/A   ", "2E8    4    "));
  EXPECT_EQ(sent(0x2E8, '+'), 1);
}

TEST_F(PortInfo, NoModemAndOtherLines) {
  struct Case {
    const char* name;
    pc::UartConfig uart;
    int pluses;  // '+' that went out on the line
  } cases[] = {
      {"no modem: CTS and DSR stay down", {0x3F8, pc::UartType::U16550A, 4, pc::PeerKind::None}, 0},
      {"a modem on IRQ 5", {0x3F8, pc::UartType::U16550A, 5, pc::PeerKind::Modem}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = run(machine({0x3F8, 0, 0, 0}, {c.uart}));
    EXPECT_EQ(out.row, row5("3F8 no modem", "N/A   N/A   ", "N/A   N/A   ", "N/A   N/A   "));
    // Both cases take two tries of three seconds. Without a modem nothing is sent in either; with
    // the modem on IRQ 5 both tries send their '+', but the interrupt comes on neither IRQ 4 nor
    // IRQ 3.
    EXPECT_EQ(out.seconds, 6u);
    EXPECT_EQ(sent(0x3F8, '+'), c.pluses);
    EXPECT_FALSE(pc::find_uart(0x3F8)->dtr());
  }
}

TEST_F(PortInfo, KitLeavesVectorsAndMasksAsItFoundThem) {
  auto config = machine({0x3F8, 0x2F8, 0, 0}, {{0x3F8, pc::UartType::U16550A, 4, pc::PeerKind::Modem},
                                               {0x2F8, pc::UartType::U16450, 3, pc::PeerKind::Modem}});
  pc::boot(config, pc::ProgramKind::Screen);
  // IRQ n of the first interrupt controller arrives at vector 8 + n, so 0Bh is IRQ 3 and 0Ch is
  // IRQ 4. Port 21h holds that controller's mask.
  pc::Vector irq3 = pc::interrupts::get_vector(0x0B), irq4 = pc::interrupts::get_vector(0x0C);
  uint8_t mask = ports::in8(0x21);
  char name[] = "portinfo";
  char* argv[] = {name, nullptr};
  portinfo_main({1, argv});
  EXPECT_TRUE(pc::interrupts::get_vector(0x0B) == irq3);
  EXPECT_TRUE(pc::interrupts::get_vector(0x0C) == irq4);
  EXPECT_EQ(ports::in8(0x21), mask);
  // Command 0Bh makes the next read of port 20h return the in-service register, where a bit stays
  // set from the taking of an interrupt until its EOI.
  ports::out8(0x20, 0x0B);
  EXPECT_EQ(ports::in8(0x20), 0) << "every interrupt taken was ended with an EOI";
}

}  // namespace
}  // namespace portinfo
