// The uartid program as a user runs it, on machine files describing each variant.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/testing/run_program.h"

namespace {

TEST(UartIdProgram, DefaultMachine) {
  qtest::TempDrive d;
  auto r = qtest::run_headless(d, "uartid", "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "UART at port 0x2f8 is a 16450.\n"
            "UART at port 0x3f8 is a 16550A.\n");
  // One line, naming the machine file, so the verdict is not taken for the hardware's.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("simulated"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(d.machine_file()), std::string::npos) << r.err;
}

TEST(UartIdProgram, Variants) {
  struct Case {
    const char* uarts;
    std::string out;
  } cases[] = {
      {"[uart 0x2F8]\ntype = 16550A\nirq = 3\n[uart 0x3F8]\ntype = 8250\nirq = 4\n",
       "UART at port 0x2f8 is a 16550A.\n"
       "Uart at port 0x3f8 is a 8250.\n"},
      {"[uart 0x3F8]\ntype = 16550\nirq = 4\n",
       "Uart at port 0x2f8 is a 8250.\n"
       "UART at port 0x3f8 is a 16550.\n"
       "(NOT a 16550A, do not use the FIFO function, it's BROKEN!)\n"},
      {"[uart 0x2F8]\ntype = 16550A\nirq = 3\nrx_stuck = yes\n[uart 0x3F8]\ntype = 16450\nirq = 4\n",
       "UART at port 0x2f8 is a 16550A.\n"
       "Unable to clear FIFO on UART at port 0x2f8 after 16 reads!\n"
       "UART at port 0x3f8 is a 16450.\n"},
  };
  for (const Case& c : cases) {
    qtest::TempDrive d;
    auto r = qtest::run_headless(d, "uartid", c.uarts);
    EXPECT_EQ(r.status, 0) << c.uarts << r.err;
    EXPECT_EQ(r.out, c.out) << c.uarts;
  }
}

TEST(UartIdProgram, ImpossibleHardwareIsRefusedWithFileAndLine) {
  struct Case {
    const char* uarts;
    int line;  // in the whole file: the sections start on line 4
  } cases[] = {
      {"[uart 0x3F8]\ntype = 16550A\nirq = 4\n[uart 0x3F8]\ntype = 16450\nirq = 3\n", 7},
      {"[uart 0x3F8]\ntype = 16550A\nirq = 16\n", 6},
      {"[uart 0x3F8]\ntype = 16551\nirq = 4\n", 5},
      {"[uart 0x3F8]\ntype = 16550A\n", 0},  // no irq: some line of the section
  };
  for (const Case& c : cases) {
    qtest::TempDrive d;
    auto r = qtest::run_headless(d, "uartid", c.uarts);
    EXPECT_EQ(r.status, 2) << c.uarts;
    EXPECT_EQ(r.out, "") << c.uarts;
    std::string where = d.machine_file() + ":" + (c.line ? std::to_string(c.line) + ":" : "");
    EXPECT_NE(r.err.find(where), std::string::npos)
        << c.uarts << r.err;
  }
}

}  // namespace
