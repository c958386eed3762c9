// The terminal display and input in a real terminal: the probe program runs in a tmux
// pane on a private server; the pane shows its screen, keys sent to the pane reach it
// as BIOS codes, and after it ends the terminal's modes are as they were.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "platform/testing/temp_drive.h"
#include "platform/testing/tmux_pane.h"

namespace {

using qtest::read_file;
using qtest::TmuxPane;

TEST(TerminalInTmux, DrawsTakesKeysAndRestoresTheTerminal) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane;
  ASSERT_FALSE(pane.dir().empty());
  const std::string d = pane.dir();
  ASSERT_TRUE(pane.start("cd " + d + "\nstty -a > before.txt\nLC_ALL=C.UTF-8 " SCREEN_PROBE
                         "\necho $? > status.txt\nstty -a > after.txt\nexec sleep 600\n"));

  ASSERT_TRUE(TmuxPane::wait_for([&] { return pane.capture().find("probe ready") != std::string::npos; }))
      << pane.capture();
  std::string shown = pane.capture();
  EXPECT_NE(shown.find("  ╔════╗"), std::string::npos) << shown;
  EXPECT_NE(shown.find("  ║☺ é░║"), std::string::npos) << shown;
  EXPECT_EQ(pane.format("#{alternate_on} #{cursor_x},#{cursor_y} #{cursor_flag} #{mouse_sgr_flag}"),
            "1 10,5 1 1");

  const std::pair<const char*, const char*> keys[] = {
      {"F5", "key 3F00"}, {"C-Left", "key 7300"}, {"M-x", "key 2D00"}, {"Escape", "key 011B"}, {"é", "key 0082"}};
  for (auto [key, code] : keys) {
    pane.keys(key);
    EXPECT_TRUE(TmuxPane::wait_for([&] { return pane.capture().find(code) != std::string::npos; }))
        << key << ":\n" << pane.capture();
  }

  pane.keys("Enter");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/after.txt").empty(); })) << pane.capture();
  EXPECT_EQ(read_file(d + "/status.txt"), "0\n");
  EXPECT_EQ(read_file(d + "/after.txt"), read_file(d + "/before.txt"));
  EXPECT_EQ(pane.format("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"), "0 1 0 0");
  // The last screen stays readable on the normal screen.
  shown = pane.capture();
  EXPECT_NE(shown.find("  ║☺ é░║"), std::string::npos) << shown;
  EXPECT_NE(shown.find("  key 1C0D"), std::string::npos) << shown;
}

// Killed or crashed, the program still leaves the terminal as it found it.
TEST(TerminalInTmux, RestoredAfterSigtermAndAfterACrash) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane;
  ASSERT_FALSE(pane.dir().empty());
  const std::string d = pane.dir();
  ASSERT_TRUE(pane.start("cd " + d + "\nulimit -c 0\nstty -a > before.txt\n"
                         "LC_ALL=C.UTF-8 " SCREEN_PROBE " pid1.txt\necho $? > status1.txt\nstty -a > after1.txt\n"
                         "LC_ALL=C.UTF-8 " SCREEN_PROBE " pid2.txt\necho $? > status2.txt\nstty -a > after2.txt\n"
                         "exec sleep 600\n"));

  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/pid1.txt").empty(); })) << pane.capture();
  EXPECT_EQ(pane.format("#{alternate_on} #{mouse_sgr_flag}"), "1 1");
  ASSERT_EQ(kill(std::atoi(read_file(d + "/pid1.txt").c_str()), SIGTERM), 0);
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/after1.txt").empty(); })) << pane.capture();
  EXPECT_EQ(read_file(d + "/status1.txt"), "143\n");  // ended by SIGTERM
  EXPECT_EQ(read_file(d + "/after1.txt"), read_file(d + "/before.txt"));

  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/pid2.txt").empty(); })) << pane.capture();
  EXPECT_EQ(pane.format("#{alternate_on} #{mouse_sgr_flag}"), "1 1");
  pane.keys("'!'");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/after2.txt").empty(); })) << pane.capture();
  EXPECT_EQ(read_file(d + "/status2.txt"), "139\n");  // SIGSEGV, as without the handler
  EXPECT_EQ(read_file(d + "/after2.txt"), read_file(d + "/before.txt"));
  EXPECT_EQ(pane.format("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"), "0 1 0 0");
}

// Stopped by job control (Ctrl-Z, kill -TSTP), the program leaves the terminal as the
// shell had it; continued (fg), it takes it again, redraws and reads keys in raw mode.
TEST(TerminalInTmux, AStopGivesTheTerminalBackAndContinuingTakesItAgain) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane;
  ASSERT_FALSE(pane.dir().empty());
  const std::string d = pane.dir();
  // `set -m`: the shell runs the probe as a job of its own, as an interactive one does.
  ASSERT_TRUE(pane.start("cd " + d + "\nset -m\nstty -a > before.txt\n"
                         "LC_ALL=C.UTF-8 " SCREEN_PROBE " pid.txt\necho $? > stop-status.txt\n"
                         "stty -a > stopped.txt\nwhile [ ! -e go ]; do sleep 0.02; done\nfg\n"
                         "stty -a > after.txt\nexec sleep 600\n"));
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/pid.txt").empty(); })) << pane.capture();
  ASSERT_TRUE(TmuxPane::wait_for([&] { return pane.capture().find("probe ready") != std::string::npos; }));
  ASSERT_EQ(kill(std::atoi(read_file(d + "/pid.txt").c_str()), SIGTSTP), 0);

  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/stopped.txt").empty(); })) << pane.capture();
  EXPECT_EQ(read_file(d + "/stop-status.txt"), "148\n");  // 128 + SIGTSTP: stopped
  EXPECT_EQ(read_file(d + "/stopped.txt"), read_file(d + "/before.txt"));
  EXPECT_EQ(pane.format("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"), "0 1 0 0");

  qtest::write_file(d + "/go", "");
  ASSERT_TRUE(TmuxPane::wait_for([&] {
    return pane.format("#{alternate_on}") == "1" && pane.capture().find("probe ready") != std::string::npos;
  })) << pane.capture();
  EXPECT_EQ(pane.format("#{mouse_sgr_flag}"), "1");
  pane.keys("M-x");
  EXPECT_TRUE(TmuxPane::wait_for([&] { return pane.capture().find("key 2D00") != std::string::npos; }))
      << pane.capture();
  pane.keys("Enter");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/after.txt").empty(); })) << pane.capture();
  EXPECT_EQ(read_file(d + "/after.txt"), read_file(d + "/before.txt"));
}

}  // namespace
