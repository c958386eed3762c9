#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/bios.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/popup_service.h"
#include "test_support.h"

namespace pc {
namespace {

class PopupServiceTest : public ::testing::Test {
 protected:
  void TearDown() override { reset(); }
  void start(bool service, const std::string& script) {
    MachineConfig c = default_machine();
    c.clock = ClockKind::Virtual;
    c.display = DisplayKind::Headless;
    c.popup_service = service;
    c.key_script = dir.file("keys.txt", script);
    boot(c, ProgramKind::Screen);
  }
  static uint16_t call(uint16_t ax, uint16_t es = 0, uint16_t bx = 0) {
    Registers r;
    r.ax = ax;
    r.es = es;
    r.bx = bx;
    interrupts::call(0x2F, r);
    return r.ax;
  }
  uint16_t register_entry(std::vector<std::string>& log) {
    PopupRecord record;
    record.psp = 0x1234;
    record.shift_mask = 0x04;  // Ctrl
    record.scan_code = 0x0C;   // the minus key
    record.entry = Vector([&log](Registers&) {
      log.push_back(std::string("popup if=") + (interrupts::enabled() ? "1" : "0"));
      interrupts::enable();
      log.push_back("key " + std::to_string(bios::read_key()));
    });
    auto [seg, off] = place_popup_record(record);
    return call(0xF201, seg, off);
  }
  test::ScratchDir dir;
};

TEST_F(PopupServiceTest, AnswersOnlyWhenConfigured) {
  start(false, "");
  EXPECT_EQ(call(0xF200) & 0xFF, 0x00);
  start(true, "");
  EXPECT_EQ(call(0xF200) & 0xFF, 0xFF);
  EXPECT_EQ(call(0xF201, 0x5000, 0), 0xFFFF) << "ES:BX points to no record";
  EXPECT_FALSE(popup_registered());
}

TEST_F(PopupServiceTest, HotKeyCallsTheEntryFromTheKeyboardWait) {
  start(true, "a Ctrl+- b - c Ctrl+- d");
  std::vector<std::string> log;
  EXPECT_NE(register_entry(log), 0xFFFF);
  EXPECT_TRUE(popup_registered());
  EXPECT_EQ(bios::read_key(), 0x1E61);
  // Ctrl+- is swallowed; the pop-up reads b itself; a plain - is no hot key.
  EXPECT_EQ(bios::read_key(), 0x0C2D);
  EXPECT_EQ(log, (std::vector<std::string>{"popup if=0", "key " + std::to_string(0x3062)}));
  EXPECT_EQ(bios::read_key(), 0x2E63);
  call(0xF202);
  EXPECT_FALSE(popup_registered());
  EXPECT_EQ(bios::read_key(), 0x0C1F) << "after unregistering, Ctrl+- is an ordinary key";
}

// A pop-up whose run ends (a failure deep inside it) hands the end to whoever called
// it; a service that takes it goes on, and the hot key calls the pop-up again.
TEST_F(PopupServiceTest, APopupThatFailsReturnsToTheService) {
  start(true, "Ctrl+- a Ctrl+- b");
  int calls = 0;
  PopupRecord record;
  record.shift_mask = 0x04;
  record.scan_code = 0x0C;
  record.entry = Vector([&calls](Registers&) {
    if (++calls == 1) end_run(3, "printer gone");
  });
  auto [seg, off] = place_popup_record(record);
  ASSERT_NE(call(0xF201, seg, off), 0xFFFF);
  // The service takes the failed pop-up's end, and the interrupted program reads on.
  EXPECT_EQ(bios::read_key(), 0x1E61);
  EXPECT_TRUE(interrupts::enabled());
  EXPECT_TRUE(popup_registered());
  EXPECT_EQ(bios::read_key(), 0x3062);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace pc
