// Key-script timing and the keyboard path, through the BIOS services of a headless
// machine writing a screen log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/mouse.h"
#include "platform/pc/ports.h"
#include "test_support.h"

namespace pc {
namespace {

using ::testing::ExitedWithCode;

class KeyboardTest : public ::testing::Test {
 protected:
  void TearDown() override { reset(); }
  void start(const std::string& script) {
    log = dir.path("screen.log");
    test::boot_headless(dir.file("keys.txt", script), log);
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  test::ScratchDir dir;
  std::string log;
};

TEST_F(KeyboardTest, BlockingReadsJumpToEachStepAndEndWith125) {
  start("a Wait(500) b Snap Wait(250) c");
  EXPECT_EQ(bios::read_key(), 0x1E61);  // 'a' at once
  EXPECT_EQ(clock::now_ms(), 0u);
  EXPECT_EQ(bios::read_key(), 0x3062);  // 'b' once its wait is over
  EXPECT_EQ(clock::now_ms(), 500u);
  bios::text_screen().write(0, 0, "snapped", 0x07);
  EXPECT_EQ(bios::read_key(), 0x2E63);  // Snap taken on the way to 'c'
  EXPECT_EQ(clock::now_ms(), 750u);
  EXPECT_EXIT(test::as_program([&] { bios::read_key(); }), ExitedWithCode(125), "key script ended");
  std::string text = test::read_file(log);
  // The blank screen when 'a' was asked for, the changed one before 'c', and the Snap.
  EXPECT_EQ(count(text, "=== screen"), 3) << text;
  EXPECT_NE(text.find("=== screen 3 rows=25 cols=80 cursor=0,0\nsnapped"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 13), "=== exit 125\n") << text;
}

TEST_F(KeyboardTest, EveryWaitForInputSnapshotsAChangedScreen) {
  start("x y z");
  bios::read_key();
  bios::text_screen().write(0, 0, "one", 0x07);
  bios::read_key();
  bios::read_key();  // unchanged: no new snapshot
  EXPECT_EQ(count(test::read_file(log), "=== screen"), 2) << test::read_file(log);
}

TEST_F(KeyboardTest, PollingSeesAStepOnlyWhenDueOneMillisecondPerPoll) {
  start("Wait(100) x");
  int empty_polls = 0;
  while (!bios::peek_key()) ++empty_polls;
  EXPECT_EQ(empty_polls, 100);
  EXPECT_EQ(clock::now_ms(), 100u);
  EXPECT_EQ(bios::peek_key(), 0x2D78) << "peeking leaves the key";
  EXPECT_EQ(bios::read_key(), 0x2D78);
}

TEST_F(KeyboardTest, PollingFiveSecondsAfterTheLastStepEnds) {
  start("x");
  EXPECT_EQ(bios::read_key(), 0x2D78);
  EXPECT_EXIT(test::as_program([] {
        while (!bios::peek_key()) {
        }
      }),
      ExitedWithCode(125), "key script ended");
  EXPECT_NE(test::read_file(log).find("=== exit 125"), std::string::npos);
}

TEST_F(KeyboardTest, TimedWaitRunsItsTimeOutOrTakesTheKey) {
  start("Wait(2000) x");
  EXPECT_EQ(bios::wait_key(500), std::nullopt);
  EXPECT_EQ(clock::now_ms(), 500u);
  EXPECT_EQ(bios::wait_key(5000), 0x2D78);
  EXPECT_EQ(clock::now_ms(), 2000u);
  // Past the end of the script a timed wait still only runs its time out.
  EXPECT_EQ(bios::wait_key(1000), std::nullopt);
  EXPECT_EQ(clock::now_ms(), 3000u);
  // An untimed wait with a deadline is a request for input all the same.
  EXPECT_EXIT(test::as_program([&] { wait_input(clock::now_us() + 1000); }), ExitedWithCode(125), "key script ended");
}

TEST_F(KeyboardTest, AWaitAfterTheLastKeyPassesBeforeTheScriptEnds) {
  start("x Wait(3000)");
  EXPECT_EQ(bios::read_key(), 0x2D78);
  // Polling long work sees the script alive until the wait is over, then 5 s more.
  while (clock::now_ms() < 3000) EXPECT_EQ(bios::peek_key(), std::nullopt);
  EXPECT_EXIT(test::as_program([] {
        while (!bios::peek_key()) {
        }
      }),
      ExitedWithCode(125), "key script ended");
  // A wait with a deadline inside the last Wait runs out instead of ending the run.
  start("x Wait(3000)");
  bios::read_key();
  EXPECT_EQ(wait_input(clock::now_us() + 1'000'000), std::nullopt);
  EXPECT_EQ(clock::now_ms(), 1000u);
  EXPECT_EXIT(test::as_program([&] { bios::read_key(); }), ExitedWithCode(125), "key script ended");
}

TEST_F(KeyboardTest, WaitInputDeadlineEndsTheWaitBeforeADueStep) {
  start("Wait(1000) x");
  EXPECT_EQ(wait_input(300 * 1000), std::nullopt);
  EXPECT_EQ(clock::now_ms(), 300u);
  auto event = wait_input(std::nullopt);
  ASSERT_TRUE(event);
  ASSERT_TRUE(std::holds_alternative<screen::KeyPress>(*event));
  EXPECT_EQ(std::get<screen::KeyPress>(*event).code(), 0x2D78);
  EXPECT_EQ(std::get<screen::KeyPress>(*event).make, 0x2D);
}

TEST(KeyboardNone, HeadlessWithoutScriptHasNoKeyboard) {
  test::boot_headless();
  EXPECT_FALSE(keyboard_is_script());
  EXPECT_EXIT(test::as_program([&] { bios::read_key(); }), ExitedWithCode(125), "key script ended");
  reset();
}

// Also when the display became headless because standard output is no terminal, with
// standard input one: nobody sees the screen, so the run must not wait on the terminal.
TEST(KeyboardNone, AutoDisplayGoneHeadlessIgnoresATerminalOnInput) {
  auto run = [] {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(3);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    int null = open("/dev/null", O_WRONLY);
    if (slave < 0 || null < 0 || dup2(slave, 0) < 0 || dup2(null, 1) < 0) _exit(3);
    alarm(10);  // a run waiting on the terminal ends by the signal, not by 125
    MachineConfig c = default_machine();
    c.clock = ClockKind::Virtual;
    c.display = DisplayKind::Auto;
    boot(c, ProgramKind::Screen);
    bios::read_key();
  };
  EXPECT_EXIT(test::as_program([&] { run(); }), ExitedWithCode(125), "key script ended");
}

TEST_F(KeyboardTest, HooksSeeMakeCodeAndShiftFlagsAndMaySwallowKeys) {
  start("Alt+X Ctrl+. y z");
  std::vector<std::pair<uint8_t, uint8_t>> seen;  // (port 60h, shift flags)
  Vector old = interrupts::get_vector(0x09);
  interrupts::set_vector(0x09, Vector([&, old](Registers& r) {
                           uint8_t make = ports::in8(0x60);
                           seen.push_back({make, bios::shift_flags()});
                           if (make == 0x15) {  // swallow the Y key, ending the interrupt itself
                             ports::out8(0x20, 0x20);
                             return;
                           }
                           old(r);
                         }));
  EXPECT_EQ(bios::read_key(), 0x2D00);  // Alt+X
  EXPECT_EQ(bios::shift_flags() & 0x0F, 0) << "the flags do not stay stuck after the key";
  // Ctrl+. has no BIOS code, so only the hook sees it; the hook swallows y.
  EXPECT_EQ(bios::read_key(), 0x2C7A);
  EXPECT_EQ(seen, (std::vector<std::pair<uint8_t, uint8_t>>{{0x2D, 0x08}, {0x34, 0x04}, {0x15, 0}, {0x2C, 0}}));
}

TEST_F(KeyboardTest, BareAltIsAModifierChangeThatTheFlagsFollow) {
  start("Alt q");
  auto press = wait_input(std::nullopt);
  ASSERT_TRUE(press && std::holds_alternative<screen::ModifierChange>(*press));
  auto change = std::get<screen::ModifierChange>(*press);
  EXPECT_FALSE(change.released);
  EXPECT_EQ(change.held, screen::kAlt);
  EXPECT_EQ(bios::shift_flags() & 0x0F, screen::kAlt);
  auto release = wait_input(std::nullopt);
  ASSERT_TRUE(release && std::holds_alternative<screen::ModifierChange>(*release));
  EXPECT_TRUE(std::get<screen::ModifierChange>(*release).released);
  EXPECT_EQ(bios::shift_flags() & 0x0F, 0);
  EXPECT_EQ(bios::read_key(), 0x1071);
}

TEST_F(KeyboardTest, KeysComeThroughTheBiosBufferInTheDataArea) {
  start("a b F11 c");
  EXPECT_EQ(bios::peek_key(), 0x1E61);
  uint16_t head = bios::peek16(bios::kKeyBufferHead);
  EXPECT_EQ(bios::peek16(head), 0x1E61) << "the key sits in the buffer INT 09h filled";
  Registers r;
  r.ax = 0x1000;
  interrupts::call(0x16, r);
  EXPECT_EQ(r.ax, 0x1E61);
  EXPECT_EQ(bios::peek16(bios::kKeyBufferHead), head + 2);
  r.ax = 0x1100;
  interrupts::call(0x16, r);
  EXPECT_EQ(r.flags & 0x40, 0) << "ZF clear: a key is there";
  EXPECT_EQ(r.ax, 0x3062);
  r.ax = 0x0000;
  interrupts::call(0x16, r);
  EXPECT_EQ(r.ax, 0x3062);
  r.ax = 0x0000;  // the old function skips F11
  interrupts::call(0x16, r);
  EXPECT_EQ(r.ax, 0x2E63);
}

TEST_F(KeyboardTest, MouseTokensReachWaitInputAndTheDriver) {
  start("Click(5,7)");
  std::vector<screen::MouseEvent> events;
  while (auto e = wait_input(clock::now_us() + 10)) {
    ASSERT_TRUE(std::holds_alternative<screen::MouseEvent>(*e));
    events.push_back(std::get<screen::MouseEvent>(*e));
    if (events.back().action == screen::MouseEvent::Action::Release) break;
  }
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().col, 5);
  EXPECT_EQ(events.back().row, 7);
  // The driver's view of the same click.
  EXPECT_TRUE(mouse::present());
  mouse::State st = mouse::state();
  EXPECT_EQ((std::vector<int>{st.col, st.row, st.buttons}), (std::vector<int>{5, 7, 0}));
  mouse::PressInfo p = mouse::presses(0);
  EXPECT_EQ((std::vector<int>{p.count, p.col, p.row}), (std::vector<int>{1, 5, 7}));
  EXPECT_EQ(mouse::presses(0).count, 0) << "counted since the last call";
  EXPECT_EQ(mouse::releases(0).count, 1);
  Registers r;
  r.ax = 0x0003;
  interrupts::call(0x33, r);
  EXPECT_EQ((std::vector<int>{r.cx, r.dx}), (std::vector<int>{40, 56})) << "in pixels, 8 per cell";
}

// wait_input hands out keys and other input in the order they came, however the keys
// left the BIOS buffer meanwhile: read through INT 16h, or flushed by a program that
// moves the buffer's head itself.
TEST_F(KeyboardTest, InputKeepsItsOrderWhateverTakesTheKeys) {
  start("");
  using screen::InputEvent;
  using screen::KeyPress;
  using screen::MouseEvent;
  const KeyPress a{0x1E, 'a', 0x1E, 0}, b{0x30, 'b', 0x30, 0}, c{0x2E, 'c', 0x2E, 0}, d{0x20, 'd', 0x20, 0};
  const MouseEvent press{MouseEvent::Action::Press, MouseEvent::Button::Left, 1, 1};
  const MouseEvent move{MouseEvent::Action::Move, MouseEvent::Button::None, 2, 2};
  deliver_input(a);
  deliver_input(press);
  deliver_input(b);
  EXPECT_EQ(bios::read_key(), 0x1E61) << "a, through the BIOS";
  EXPECT_EQ(wait_input(clock::now_us()), InputEvent(press));
  EXPECT_EQ(wait_input(clock::now_us()), InputEvent(b));

  deliver_input(c);
  deliver_input(move);
  bios::poke16(bios::kKeyBufferHead, bios::peek16(bios::kKeyBufferTail));  // flushed
  deliver_input(d);
  EXPECT_EQ(wait_input(clock::now_us()), InputEvent(move));
  EXPECT_EQ(wait_input(clock::now_us()), InputEvent(d));
  EXPECT_EQ(wait_input(clock::now_us()), std::nullopt);
}

TEST_F(KeyboardTest, AReleaseNamingNoButtonReleasesWhatIsHeld) {
  start("");
  using screen::MouseEvent;
  deliver_input(MouseEvent{MouseEvent::Action::Press, MouseEvent::Button::Right, 2, 3});
  EXPECT_EQ(mouse::state().buttons, 2);
  deliver_input(MouseEvent{MouseEvent::Action::Release, MouseEvent::Button::None, 4, 5});
  EXPECT_EQ(mouse::state().buttons, 0);
  mouse::PressInfo r = mouse::releases(1);
  EXPECT_EQ((std::vector<int>{r.count, r.col, r.row}), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(mouse::releases(0).count, 0) << "the left button was not held";
}

TEST_F(KeyboardTest, TheDriversStateIsResetPlacedSavedAndPutBack) {
  start("");
  using screen::MouseEvent;
  deliver_input(MouseEvent{MouseEvent::Action::Press, MouseEvent::Button::Left, 6, 2});
  mouse::show_cursor();
  std::vector<uint8_t> saved(mouse::state_size());
  mouse::save_state(saved);
  ASSERT_TRUE(mouse::reset());
  EXPECT_EQ(mouse::presses(0).count, 0) << "a reset clears the counts";
  mouse::set_position(0, 0);
  EXPECT_EQ((std::vector<int>{mouse::state().col, mouse::state().row}), (std::vector<int>{0, 0}));
  mouse::restore_state(saved);
  mouse::State st = mouse::state();
  EXPECT_EQ((std::vector<int>{st.col, st.row, st.buttons}), (std::vector<int>{6, 2, 1}));
  EXPECT_EQ(mouse::presses(0).count, 1);
  Registers r;
  r.ax = 0x0015;
  interrupts::call(0x33, r);
  EXPECT_EQ(r.bx, mouse::state_size());
}

// After going resident: the script's hot key reaches the hook, which pops up over
// the prompt; the run ends with the resident program's status when the script ends.
TEST_F(KeyboardTest, IdlePromptFeedsResidentHooksUntilTheScriptEnds) {
  start("a Wait(100) Ctrl+. b");
  Vector old = interrupts::get_vector(0x09);
  interrupts::set_vector(0x09, Vector([old](Registers& r) {
                           if (ports::in8(0x60) == 0x34 && (bios::shift_flags() & screen::kCtrl))
                             bios::text_screen().write(0, 0, "POP", 0x70);
                           old(r);
                         }));
  interrupts::set_vector(0x28, Vector([](Registers&) {
                           // Idle calls come while the prompt waits for the Wait(100) to pass.
                           if (clock::now_ms() == 50) bios::text_screen().write(0, 1, "idle", 0x07);
                         }));
  EXPECT_EXIT(test::as_program([&] { run_idle_prompt(4); }), ExitedWithCode(4), "");
  std::string text = test::read_file(log);
  EXPECT_NE(text.find("\nPOP"), std::string::npos) << text;
  EXPECT_NE(text.find("\nidle"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 11), "=== exit 4\n");
}

}  // namespace
}  // namespace pc
