// portinfo as a user runs it: the real binary, headless, its last screen in the log.
#include <gtest/gtest.h>

#include "platform/testing/run_program.h"

namespace {

// The screen log shows CP437 as Unicode.
const std::string V = "│";
std::string border(const char* left, const char* tee, const char* right) {
  std::string h18, h19;
  for (int i = 0; i < 18; ++i) h18 += "─";
  for (int i = 0; i < 19; ++i) h19 += "─";
  return left + h18 + tee + h19 + tee + h19 + tee + h19 + right;
}
std::string row5(const char* com1, const char* com2, const char* com3, const char* com4) {
  return V + "COM1  " + com1 + V + " COM2  " + com2 + V + " COM3  " + com3 + V + " COM4  " + com4 + V;
}

TEST(PortInfoProgram, DefaultMachineScreen) {
  qtest::TempDrive d;
  auto r = qtest::run_headless(d, "portinfo", "");
  EXPECT_EQ(r.status, 0) << r.err;
  auto rows = r.last().rows;
  ASSERT_EQ(rows.size(), 25u) << r.log;
  EXPECT_EQ(rows[0], "                 Your system reports the following information                  ");
  EXPECT_EQ(rows[1], border("┌", "┬", "┐"));
  EXPECT_EQ(rows[2], V + "PORT  ADDR  IRQ   " + V + " PORT  ADDR  IRQ   " + V +
                         " PORT  ADDR  IRQ   " + V + " PORT  ADDR  IRQ   " + V);
  EXPECT_EQ(rows[3], border("├", "┼", "┤"));
  EXPECT_EQ(rows[4], row5("3F8    4    ", "2F8 no modem", "N/A   N/A   ", "N/A   N/A   "));
  EXPECT_EQ(rows[5], border("└", "┴", "┘"));
  for (int i = 6; i < 25; ++i) EXPECT_EQ(rows[i], std::string(80, ' ')) << i;
  // Cursor at column 1 of row 8 (counted from 0 in the log) when it ends.
  EXPECT_NE(r.log.find("cursor=0,7\n"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("=== exit 0"), std::string::npos);

  // The result fields are in high intensity, the table around them is not.
  auto attrs = r.last().attrs;
  ASSERT_EQ(attrs.size(), 25u);
  auto attr = [&](int col) { return std::stoi(attrs[4].substr(2 * (col - 1), 2), nullptr, 16); };
  for (int col = 8; col <= 19; ++col) EXPECT_TRUE(attr(col) & 0x08) << col;
  for (int col = 28; col <= 39; ++col) EXPECT_TRUE(attr(col) & 0x08) << col;
  for (int col : {48, 56, 68, 76}) EXPECT_TRUE(attr(col) & 0x08) << col;
  for (int col : {1, 2, 7, 20, 40, 60, 80}) EXPECT_FALSE(attr(col) & 0x08) << col;
}

TEST(PortInfoProgram, MachineVariants) {
  struct Case {
    const char* machine;
    std::string row;
  } cases[] = {
      {"[bios]\ncom = 0x3F8 0 0 0\n[uart 0x3F8]\ntype = 16550A\nirq = 4\npeer = modem\n",
       row5("3F8    4    ", "N/A   N/A   ", "N/A   N/A   ", "N/A   N/A   ")},
      {"[bios]\ncom = 0 0x2F8 0 0\n[uart 0x2F8]\ntype = 16450\nirq = 3\npeer = modem\n",
       row5("N/A   N/A   ", "2F8    3    ", "N/A   N/A   ", "N/A   N/A   ")},
      {"[bios]\ncom = 0x3F8 0 0x3E8 0x2E8\n[uart 0x3F8]\ntype = 16550A\nirq = 4\npeer = modem\n"
       "[uart 0x3E8]\ntype = 8250\nirq = 4\npeer = loopback\n"
       "[uart 0x2E8]\ntype = 16550\nirq = 3\npeer = modem\n",
       row5("3F8    4    ", "N/A   N/A   ", "3E8    4    ", "2E8    3    ")},
      {"[bios]\ncom = 0x3F8 0 0 0\n[uart 0x3F8]\ntype = 16550A\nirq = 4\n",
       row5("3F8 no modem", "N/A   N/A   ", "N/A   N/A   ", "N/A   N/A   ")},
      // The BIOS names a port where nothing answers.
      {"[bios]\ncom = 0 0x2F8 0 0\n[uart 0x3F8]\ntype = 16550A\nirq = 4\npeer = modem\n",
       row5("N/A   N/A   ", "2F8 no modem", "N/A   N/A   ", "N/A   N/A   ")},
  };
  for (const Case& c : cases) {
    qtest::TempDrive d;
    auto r = qtest::run_headless(d, "portinfo", c.machine);
    EXPECT_EQ(r.status, 0) << c.machine << r.err;
    auto rows = r.last().rows;
    ASSERT_GE(rows.size(), 5u) << c.machine << r.log << r.err;
    EXPECT_EQ(rows[4], c.row) << c.machine;
  }
}

// `portinfo | less` and `portinfo > file`: with no screen log the report's last screen
// comes out on standard output as plain text, whether the display is headless by the
// machine file or by standard output being no terminal.
TEST(PortInfoProgram, WithoutAScreenLogTheReportGoesToStandardOutput) {
  const std::string expected = std::string(17, ' ') + "Your system reports the following information\n" +
                               border("┌", "┬", "┐") + "\n" + V + "PORT  ADDR  IRQ   " + V +
                               " PORT  ADDR  IRQ   " + V + " PORT  ADDR  IRQ   " + V +
                               " PORT  ADDR  IRQ   " + V + "\n" + border("├", "┼", "┤") + "\n" +
                               row5("3F8    4    ", "2F8 no modem", "N/A   N/A   ", "N/A   N/A   ") +
                               "\n" + border("└", "┴", "┘") + "\n";
  for (const char* display : {"headless", "auto"}) {
    qtest::TempDrive d;
    qtest::write_file(d.machine_file(),
                      std::string("[machine]\nclock = virtual\ndisplay = ") + display + "\n");
    qtest::Command c;
    c.program = qtest::built_program("portinfo");
    c.env = {{"QUENDAL_MACHINE", d.machine_file()}, {"TERM", "xterm"}};
    auto r = qtest::run_program(c);
    EXPECT_EQ(r.status, 0) << display << r.err;
    EXPECT_EQ(r.out, expected) << display;
  }
}

TEST(PortInfoProgram, ImpossibleHardwareIsRefused) {
  qtest::TempDrive d;
  auto r = qtest::run_headless(d, "portinfo", "[uart 0x2F8]\ntype = 16450\nirq = 99\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(d.machine_file() + ":6:"), std::string::npos) << r.err;
}

}  // namespace

// A bad key script stops the run before the program starts: nothing drawn, nothing logged.
TEST(PortInfoProgram, BadKeyScriptIsRefusedWithFileAndLine) {
  qtest::TempDrive d;
  qtest::write_file(d.key_script(), "Enter\n\"unterminated\n");
  qtest::MachineFile m;
  m.key_script = d.key_script();
  m.screen_log = d.screen_log();
  d.write_machine(m);
  qtest::Command c;
  c.program = qtest::built_program("portinfo");
  c.env = {{"QUENDAL_MACHINE", d.machine_file()}};
  c.screen_log = d.screen_log();
  auto r = qtest::run_program(c);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, d.key_script() + ":2: unterminated string\n");
  EXPECT_EQ(r.log, "");
}
