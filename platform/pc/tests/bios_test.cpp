// The BIOS data area, the video services and the speaker.
#include <gtest/gtest.h>

#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/ports.h"
#include "test_support.h"

namespace pc {
namespace {

// Fixture that boots a headless machine on a virtual clock with a chosen adapter and video mode,
// logging the screen to a scratch file. Tests call boot_with themselves because the adapter
// varies, and some boot more than once; TearDown resets the machine so that no state reaches the
// next test.
class BiosTest : public ::testing::Test {
 protected:
  void TearDown() override { reset(); }
  void boot_with(AdapterKind adapter, int mode = 3) {
    MachineConfig c = default_machine();
    c.clock = ClockKind::Virtual;
    c.display = DisplayKind::Headless;
    c.adapter = adapter;
    c.video_mode = mode;
    // The gaps at the second and fourth entries let a test see that an empty slot is kept as 0 and
    // later ports are not moved down.
    c.bios_com = {0x3F8, 0, 0x3E8, 0};
    log = dir.path("screen.log");
    c.screen_log = log;
    boot(c, ProgramKind::Screen);
  }
  test::ScratchDir dir;
  std::string log;
};

TEST_F(BiosTest, DataAreaHoldsComTableAndVideoState) {
  boot_with(AdapterKind::VGA);
  EXPECT_EQ(bios::peek16(0x00), 0x3F8);
  EXPECT_EQ(bios::peek16(0x02), 0);
  EXPECT_EQ(bios::peek16(0x04), 0x3E8);
  EXPECT_EQ(bios::peek8(bios::kVideoMode), 3);
  EXPECT_EQ(bios::peek16(bios::kColumns), 80);
  EXPECT_EQ(bios::peek8(bios::kRowsMinusOne), 24);
  // Equal head and tail pointers mean an empty key buffer.
  EXPECT_EQ(bios::peek16(bios::kKeyBufferHead), bios::peek16(bios::kKeyBufferTail));
}

TEST_F(BiosTest, VideoModesSetColumnsAndClear) {
  boot_with(AdapterKind::CGA, 1);
  EXPECT_EQ(bios::columns(), 40);
  EXPECT_EQ(bios::text_screen().cols(), 40);
  // Leaves a character with an unusual attribute, so the check after the mode set proves that both
  // parts of the cell were cleared.
  bios::text_screen().write(0, 0, "x", 0x1F);
  Registers r;
  r.ax = 0x0003;  // INT 10h 00h, mode 3
  interrupts::call(0x10, r);
  EXPECT_EQ(bios::columns(), 80);
  EXPECT_EQ(bios::peek16(bios::kColumns), 80);
  EXPECT_EQ(bios::text_screen().at(0, 0), (screen::Cell{' ', 0x07}));
  r.ax = 0x0F00;
  interrupts::call(0x10, r);
  // AH holds the column count, 50h = 80, and AL the mode, 3.
  EXPECT_EQ(r.ax, 0x5003);
  bios::text_screen().write(0, 0, "kept", 0x07);
  bios::set_video_mode(0x83);  // bit 7: keep the screen
  EXPECT_EQ(bios::text_screen().at(0, 0).ch, 'k');
  // The keep-screen bit stays in the stored mode number, so code comparing modes has to allow for
  // 83h as well as 3.
  EXPECT_EQ(bios::video_mode(), 0x83);
  bios::set_video_mode(0x13);
  EXPECT_FALSE(bios::is_text_mode());
  EXPECT_FALSE(bios::set_rows(50)) << "no row switching in a graphics mode";
  bios::set_video_mode(7);
  EXPECT_TRUE(bios::is_text_mode());
}

TEST_F(BiosTest, RowSwitchingOnlyOnEgaAndVga) {
  struct Case {
    AdapterKind adapter;
    int rows;
    bool ok;
  };
  for (Case k : {Case{AdapterKind::VGA, 50, true}, Case{AdapterKind::VGA, 43, true}, Case{AdapterKind::EGA, 43, true},
                 Case{AdapterKind::EGA, 50, true}, Case{AdapterKind::CGA, 43, false}, Case{AdapterKind::MDA, 50, false},
                 Case{AdapterKind::VGA, 30, false}}) {
    // The monochrome adapter is booted in its own text mode, 7; the others use colour mode 3.
    boot_with(k.adapter, k.adapter == AdapterKind::MDA ? 7 : 3);
    bios::set_cursor(10, 20);
    EXPECT_EQ(bios::set_rows(k.rows), k.ok) << int(k.adapter) << " " << k.rows;
    // A refused switch must leave the 25 rows of the boot mode, in the data area too, and the
    // cursor where it was.
    int expect = k.ok ? k.rows : 25;
    EXPECT_EQ(bios::rows(), expect);
    EXPECT_EQ(bios::peek8(bios::kRowsMinusOne), expect - 1);
    EXPECT_EQ(bios::cursor_col(), 10);
    EXPECT_EQ(bios::cursor_row(), 20);
  }
  boot_with(AdapterKind::VGA);
  ASSERT_TRUE(bios::set_rows(50));
  // Row 45 exists only while 50 rows are shown; going back to 25 must pull the cursor up to the
  // last row, 24.
  bios::set_cursor(0, 45);
  ASSERT_TRUE(bios::set_rows(25));
  EXPECT_EQ(bios::cursor_row(), 24) << "the cursor stays on the screen";
}

TEST_F(BiosTest, TeletypeWrapsScrollsAndKeepsAttributes) {
  boot_with(AdapterKind::VGA);
  screen::TextScreen& s = bios::text_screen();
  // The fill attribute differs from the default 07h, so the check on 'c' shows that teletype
  // output keeps the colour of the row scrolled in.
  s.fill(0, 0, 80, 25, screen::Cell{' ', 0x1E});
  bios::set_cursor(78, 24);
  for (char c : std::string("ab\bc")) bios::teletype(uint8_t(c));
  // 'a' at 78, 'b' at 79 wraps and scrolls; BS at column 0 stays; 'c' overwrites.
  EXPECT_EQ(s.at(78, 23).ch, 'a');
  EXPECT_EQ(s.at(79, 23).ch, 'b');
  EXPECT_EQ(s.at(0, 24), (screen::Cell{'c', 0x1E}));
  EXPECT_EQ(bios::cursor_col(), 1);
  EXPECT_EQ(bios::cursor_row(), 24);
  bios::teletype('\r');
  bios::teletype('\n');
  // The line feed on the bottom row scrolls once more, moving 'c' from row 24 to 23 while the
  // cursor stays on row 24.
  EXPECT_EQ(s.at(0, 23).ch, 'c');
  // Bytes 50h and 51h of the data area hold the cursor's column and row.
  EXPECT_EQ(bios::peek8(0x50), 0);
  EXPECT_EQ(bios::peek8(0x51), 24);
}

TEST_F(BiosTest, BeepIsAnEventInTheLog) {
  boot_with(AdapterKind::VGA);
  bios::beep();
  // Speaker bits on with channel 2 not loaded since its mode was set: no tone.
  ports::out8(0x43, 0xB6);
  // Reading first and changing only the low two bits leaves the port's other bits as they were
  // read.
  ports::out8(0x61, ports::in8(0x61) | 0x03);
  ports::out8(0x61, ports::in8(0x61) & ~0x03);
  console::put("\a");
  // The exit runs in the death test's child process, so this process lives on to read the finished
  // log.
  EXPECT_EXIT(test::as_program([&] { end_run(0); }), ::testing::ExitedWithCode(0), "");
  std::string text = test::read_file(log);
  size_t first = text.find("=== beep\n");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find("=== beep\n", first + 1), std::string::npos) << "the console's BEL beeps too";
  // A third match would mean that the port writes above had sounded a tone; just the direct beep
  // and the BEL may be logged.
  EXPECT_EQ(text.find("=== beep\n", text.find("=== beep\n", first + 1) + 1), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 11), "=== exit 0\n");
}

TEST_F(BiosTest, ConsoleWritesPositionedTextFromOne) {
  boot_with(AdapterKind::VGA);
  console::set_attribute(0x17);
  console::clear_screen();
  console::goto_xy(10, 3);
  console::high_video();
  console::put("Hi\r\nX");
  // Console positions count from 1 and screen cells from 0, so (10, 3) is cell (9, 2). High video
  // adds the intensity bit: 17h becomes 1Fh.
  EXPECT_EQ(bios::text_screen().at(9, 2), (screen::Cell{'H', 0x1F}));
  EXPECT_EQ(bios::text_screen().at(0, 3), (screen::Cell{'X', 0x1F}));
  EXPECT_EQ(console::where_x(), 2);
  EXPECT_EQ(console::where_y(), 4);
  console::low_video();
  EXPECT_EQ(console::attribute(), 0x17);
  EXPECT_EQ(bios::text_screen().at(79, 24).attr, 0x17) << "cleared with the attribute";
  uint64_t before = clock::now_ms();
  console::delay_seconds(3);
  // The virtual clock moves by exactly the delay, so equality can be tested without a tolerance.
  EXPECT_EQ(clock::now_ms() - before, 3000u);
}

TEST_F(BiosTest, InitialScreenFromTheMachineFile) {
  MachineConfig c = default_machine();
  c.clock = ClockKind::Virtual;
  c.display = DisplayKind::Headless;
  // The UTF-8 box-drawing characters must arrive as code page 437 bytes: the first, a double-line
  // corner, is C9h.
  c.screen_text = dir.file("screen.txt", "C:\\>dir\n\xe2\x95\x94\xe2\x95\x90\n");
  // Two hex digits per cell, one line per row: the second row starts with two cells of 1Fh.
  c.screen_attrs = dir.file("screen.attr", "0707\n1F1F\n");
  boot(c, ProgramKind::Screen);
  EXPECT_EQ(bios::text_screen().at(0, 1), (screen::Cell{0xC9, 0x1F}));
  EXPECT_EQ(bios::text_screen().at(3, 0).ch, '>');
}

}  // namespace
}  // namespace pc
