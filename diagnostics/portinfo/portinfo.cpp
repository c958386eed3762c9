/*
 * Draws a four-column table of COM ports, then fills in each port's address and the interrupt line
 * on which a test character gets sent. portinfo_main reads the BIOS table and, for each port
 * present, sets the shared g and the cursor before calling test_irq, which writes its verdict
 * there. An unknown BIOS table ends the run early with status 1, and ports whose interrupts cannot
 * be observed get a question mark instead of a test.
 */
#include "diagnostics/portinfo/portinfo.h"

#include <cstdio>
#include <string>

#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "platform/pc/machine.h"
#include "platform/xcomms/xcomms.h"

namespace portinfo {

Globals g;

namespace {

using xcomms::setport;
using xcomms::xc_dtr;
using xcomms::xc_entr;
using xcomms::xc_exit;
using xcomms::xc_link;
using xcomms::xc_unlk;
using xcomms::xc_uputc;
using xcomms::xc_utest;

constexpr int kResultRow = 5;
// Each address starts after its cell's label: the bar in column 1 and "COM1" with two spaces fill
// columns 1 to 7, so the first is 8.
constexpr int kAddressColumn[4] = {8, 28, 48, 68};
constexpr int kIrqColumn[4] = {12, 32, 52, 72};

// CP437 line drawing.
constexpr char kVertical = '\xB3', kHorizontal = '\xC4';

// The line fills an 80-column row: 1 + 18 + 3 * (1 + 19) + 1 = 80. Cell texts passed to columns()
// must keep the same widths, 18 and then 19.
std::string border(char left, char tee, char right) {
  std::string line(1, left);
  line += std::string(18, kHorizontal);
  for (int i = 0; i < 3; ++i) line += tee + std::string(19, kHorizontal);
  return line + right;
}

std::string columns(const char* first, const char* second, const char* third,
                    const char* fourth) {
  const std::string v(1, kVertical);
  return v + first + v + second + v + third + v + fourth + v;
}

void draw_table() {
  const std::string lines[6] = {
      "                 Your system reports the following information                  ",
      border('\xDA', '\xC2', '\xBF'),
      columns("PORT  ADDR  IRQ   ", " PORT  ADDR  IRQ   ", " PORT  ADDR  IRQ   ",
              " PORT  ADDR  IRQ   "),
      border('\xC3', '\xC5', '\xB4'),
      columns("COM1              ", " COM2              ", " COM3              ",
              " COM4              "),
      border('\xC0', '\xC1', '\xD9'),
  };
  console::clear_screen();
  for (int row = 0; row < 6; ++row) {
    console::goto_xy(1, row + 1);
    console::put(lines[row]);
  }
}

// One try on one interrupt line: the test character queued, 3 seconds for it to go.
void send_test_character(int line) {
  xc_entr(1);
  setport(g.Addr, 1, line, g.Port, 0);
  xc_link(g.Port, 1);
  xc_dtr(g.Port, 1);
  xc_uputc(g.Port, '+');
  console::delay_seconds(3);
}

}  // namespace

void test_irq() {
  send_test_character(4);
  // Zero is taken to mean that the queued character has gone, so this line's interrupt works.
  if (xc_utest(g.Port) == 0) {
    console::put("   4    ");
  } else {
    // The first try's link is undone before send_test_character enters the kit again for IRQ 3.
    xc_unlk(g.Port);
    xc_exit();
    // Verdicts are eight characters wide, to cover "testing" completely.
    send_test_character(3);
    if (xc_utest(g.Port) == 0) console::put("   3    ");
    if (xc_utest(g.Port) != 0) console::put("no modem");
  }
  xc_unlk(g.Port);
  xc_dtr(g.Port, 0);
  xc_exit();
}

int show_unknown_table(const std::string& why) {
  console::clear_screen();
  console::goto_xy(1, 1);
  console::put("The BIOS COM table is not known, so there are no ports to report:");
  console::goto_xy(1, 2);
  console::put(why.substr(0, 80));
  console::goto_xy(1, 4);
  console::put("The machine file's [bios] line can give it, e.g. com = 0x3F8 0x2F8 0 0");
  console::goto_xy(1, 6);
  return 1;
}

int portinfo_main(const dos::ProgramArgs&) {
  g = Globals{};
  if (const std::string& why = pc::com_table_problem(); !why.empty()) return show_unknown_table(why);
  draw_table();
  uint16_t com[4];
  // Entries are 16-bit words, two bytes apart; zero means no port.
  for (int n = 0; n < 4; ++n) com[n] = bios::peek16(uint16_t(bios::kComTable + 2 * n));
  // With the PC's own ports the kit's interrupts never reach this process: say so
  // rather than report every port as having no modem.
  bool interrupts_observable = pc::config().ports != pc::PortsKind::Direct;
  if (!interrupts_observable) {
    console::goto_xy(1, 7);
    console::put("IRQ not tested: with ports = direct the interrupts of real ports cannot be seen.");
  }
  console::high_video();
  for (int n = 0; n < 4; ++n) {
    console::goto_xy(kAddressColumn[n], kResultRow);
    if (com[n] == 0) {
      console::put("N/A   N/A");
      continue;
    }
    char address[24];
    std::snprintf(address, sizeof address, "%X  testing", unsigned(com[n]));
    console::put(address);
    console::goto_xy(kIrqColumn[n], kResultRow);
    if (!interrupts_observable) {
      console::put("   ?    ");
      continue;
    }
    g.Addr = com[n];
    g.Port = uint16_t(n);
    test_irq();
  }
  console::goto_xy(1, 8);
  console::low_video();
  return 0;
}

}  // namespace portinfo
