// Building the machine and ending the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"
#include "platform/pc/ports.h"
#include "platform/screen/key_script.h"
#include "platform/screen/terminal.h"
#include "test_support.h"

namespace pc {
namespace {

using ::testing::ExitedWithCode;

class MachineTest : public ::testing::Test {
 protected:
  void TearDown() override { reset(); }
  MachineConfig headless() {
    MachineConfig c = default_machine();
    c.clock = ClockKind::Virtual;
    c.display = DisplayKind::Auto;  // standard output is no terminal under the test runner
    return c;
  }
  test::ScratchDir dir;
};

TEST_F(MachineTest, EndRunWritesMessageFinalSnapshotAndStatus) {
  MachineConfig c = headless();
  c.screen_log = dir.path("s.log");
  boot(c, ProgramKind::Screen);
  bios::text_screen().write(0, 0, "bye", 0x07);
  EXPECT_EXIT(test::as_program([&] { end_run(7, "something failed"); }), ExitedWithCode(7), "something failed");
  std::string text = test::read_file(c.screen_log);
  EXPECT_EQ(text.rfind("=== screen 1 rows=25 cols=80 cursor=0,0\nbye", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 11), "=== exit 7\n");
}

// However deep the run ends (the key script's end inside a BIOS wait, a bad UART at
// boot), its status comes back to the frame that runs the program, and the log says it.
TEST_F(MachineTest, TheEndOfARunComesBackAsAStatus) {
  MachineConfig c = headless();
  c.screen_log = dir.path("s.log");
  c.key_script = dir.file("keys.txt", "x");
  EXPECT_EQ(run_machine([&] {
              boot(c, ProgramKind::Screen);
              bios::read_key();
              bios::read_key();
            }),
            125);
  std::string text = test::read_file(c.screen_log);
  EXPECT_EQ(text.substr(text.size() - 13), "=== exit 125\n") << text;

  EXPECT_EQ(run_machine([] { end_run(261); }), 5) << "the low byte, as DOS keeps it";
  EXPECT_EQ(run_machine([] {}), 0);
  c = headless();
  c.uarts = {UartConfig{.base = 0x3F8, .type = UartType::U16550A, .irq = 4},
             UartConfig{.base = 0x3FC, .type = UartType::U16450, .irq = 3}};
  EXPECT_EQ(run_machine([&] { boot(c, ProgramKind::Screen); }), 2);
}

// A machine given its screen's storage (the session host's video buffer) writes there,
// with the given keyboard: the BIOS and the key script meet in that memory.
TEST_F(MachineTest, ScreenStorageAndKeyboardGivenAtBoot) {
  std::vector<screen::Cell> video(80 * 50);
  std::string error;
  std::vector<screen::ScriptStep> steps;
  ASSERT_TRUE(screen::parse_key_script("q", "keys", steps, error)) << error;
  MachineIo io;
  io.input = screen::make_script_source(steps);
  io.screen_storage = video;
  boot(headless(), ProgramKind::Screen, std::move(io));
  bios::text_screen().write(0, 1, "in shared memory", 0x1E);
  EXPECT_EQ(video[80], (screen::Cell{'i', 0x1E}));
  EXPECT_TRUE(keyboard_is_script());
  EXPECT_EQ(bios::read_key(), 0x1071);
}

// A console program's keyboard is raw only while it waits for a key; a hand-over in
// between (a program it starts) leaves the terminal's line handling on afterwards.
TEST_F(MachineTest, AHandOverKeepsAConsoleProgramsTerminalCooked) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  auto cooked = [&] {
    termios t;
    tcgetattr(slave, &t);
    return (t.c_lflag & ICANON) != 0;
  };
  ASSERT_TRUE(cooked());
  screen::TerminalInputOptions options;
  options.in_fd = options.out_fd = slave;
  options.mouse = options.extended_keys = false;
  MachineIo io;
  io.input = screen::make_terminal_source(options);
  boot(headless(), ProgramKind::Console, std::move(io));
  ASSERT_EQ(write(master, "k", 1), 1);
  EXPECT_EQ(bios::read_key(), 0x256B);
  EXPECT_TRUE(cooked()) << "between waits";
  {
    TerminalLease child;
    EXPECT_TRUE(cooked());
  }
  EXPECT_TRUE(cooked()) << "after the hand-over";
  reset();
  close(master);
  close(slave);
}

// A screen program on the terminal: the keyboard is raw before the display enters at
// start and after a hand-over, so each entry asks where the cursor is, and leaving
// moves it back there once answered.
TEST_F(MachineTest, EachEntryOfTheTerminalAsksWhereTheCursorIs) {
  setenv("TERM", "xterm-256color", 1);
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  auto sent = [&] {
    std::string out;
    char buf[65536];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    return out;
  };
  auto asked_before_entering = [](const std::string& out) {
    size_t ask = out.find("\x1b[6n"), enter = out.find("\x1b[?1049h");
    return ask != std::string::npos && enter != std::string::npos && ask < enter;
  };
  screen::TerminalInputOptions keys;
  keys.in_fd = keys.out_fd = slave;
  keys.mouse = false;
  screen::TerminalOptions terminal;
  terminal.out_fd = slave;
  std::string error;
  MachineIo io;
  io.input = screen::make_terminal_source(keys, true);
  io.display = screen::make_terminal_display(terminal, error);
  ASSERT_NE(io.display, nullptr) << error;
  io.display_is_terminal = true;
  boot(headless(), ProgramKind::Screen, std::move(io));
  EXPECT_TRUE(asked_before_entering(sent()));
  auto type = [&](std::string_view bytes) { return write(master, bytes.data(), bytes.size()) == ssize_t(bytes.size()); };
  ASSERT_TRUE(type("\x1b[5;7R\x1b[?62ck"));  // the answer, the attributes, a key
  EXPECT_EQ(bios::read_key(), 0x256B);
  {
    TerminalLease child;
    EXPECT_NE(sent().find("\x1b[?1049l\x1b[5;7H"), std::string::npos);
  }
  EXPECT_TRUE(asked_before_entering(sent())) << "asked again after the hand-over";
  ASSERT_TRUE(type("\x1b[9;1Rj"));
  EXPECT_EQ(bios::read_key(), 0x246A);
  reset();
  EXPECT_NE(sent().find("\x1b[?1049l\x1b[9;1H"), std::string::npos);
  close(master);
  close(slave);
}

// The log's exit line is the status the parent sees: its low byte, as DOS keeps it.
TEST_F(MachineTest, ExitLineIsTheStatusTheParentSees) {
  for (auto [given, seen] : {std::pair{261, 5}, std::pair{-1, 255}}) {
    MachineConfig c = headless();
    c.screen_log = dir.path("s.log");
    boot(c, ProgramKind::Screen);
    EXPECT_EXIT(test::as_program([&] { end_run(given); }), ExitedWithCode(seen), "") << given;
    std::string text = test::read_file(c.screen_log);
    std::string last = "=== exit " + std::to_string(seen) + "\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last) << given;
  }
}

TEST_F(MachineTest, ConsoleProgramsLogOnlyWhenALogIsConfigured) {
  MachineConfig c = headless();
  // A console program never opens the terminal (here there is none: opening it would fail).
  c.display = DisplayKind::Terminal;
  boot(c, ProgramKind::Console);
  EXPECT_EXIT(test::as_program([&] { end_run(0); }), ExitedWithCode(0), "");
  c.screen_log = dir.path("console.log");
  boot(c, ProgramKind::Console);
  EXPECT_EXIT(test::as_program([&] { end_run(3); }), ExitedWithCode(3), "");
  EXPECT_NE(test::read_file(c.screen_log).find("=== exit 3"), std::string::npos);
}

TEST_F(MachineTest, BootReplacesTheMachineBefore) {
  MachineConfig c = headless();
  boot(c, ProgramKind::Screen);
  clock::wait_ms(100);
  ports::out8(0x21, 0x00);
  c.rows = 50;
  c.bios_com = {0x2E8, 0, 0, 0};
  boot(c, ProgramKind::Screen);
  EXPECT_EQ(clock::now_us(), 0u);
  EXPECT_EQ(ports::in8(0x21), 0xF8);
  EXPECT_EQ(bios::rows(), 50);
  EXPECT_EQ(bios::peek16(bios::kComTable), 0x2E8);
  EXPECT_EQ(&config(), &config());
  EXPECT_EQ(config().rows, 50);
}

TEST_F(MachineTest, SimulatedUartsAnswerOnTheBus) {
  MachineConfig c = headless();
  boot(c, ProgramKind::Console);
  ports::out8(0x3FF, 0x5A);  // 16550A scratch register
  EXPECT_EQ(ports::in8(0x3FF), 0x5A);
  EXPECT_EQ(ports::in8(0x3EF), 0xFF) << "no UART at 3E8h";
}

TEST_F(MachineTest, BadKeyScriptScreenFileOrLogStopsTheBoot) {
  MachineConfig c = headless();
  c.key_script = dir.file("keys.txt", "Enter Bogus\n");
  EXPECT_EXIT(test::as_program([&] { boot(c, ProgramKind::Screen); }), ExitedWithCode(2), "keys.txt:1:");
  c.key_script.clear();
  c.screen_text = dir.path("missing.txt");
  EXPECT_EXIT(test::as_program([&] { boot(c, ProgramKind::Screen); }), ExitedWithCode(2), "missing.txt");
  c.screen_text.clear();
  c.screen_log = dir.path("no-such-dir/s.log");
  EXPECT_EXIT(test::as_program([&] { boot(c, ProgramKind::Screen); }), ExitedWithCode(2), "no-such-dir/s.log: cannot create");
}

}  // namespace
}  // namespace pc
