// glimpt inside the session host, in a real terminal: it goes resident over the shell,
// pops up on the hot key, writes the marked region, gives the screen back, finds its
// resident copy, and a resident copy that dies does not take the session with it.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/testing/run_program.h"
#include "platform/testing/tmux_pane.h"

namespace {

using qtest::read_file;
using qtest::TmuxPane;

class GlimptInHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    std::string bin = qtest::built_program("glimpt");
    bin = bin.substr(0, bin.rfind('/'));
    ASSERT_TRUE(pane.start("cd " + d + "\nPATH=" + bin + ":$PATH PS1='prompt> ' LC_ALL=C.UTF-8 " +
                           bin + "/tsrhost sh\necho $? > status.txt\nexec sleep 600\n"));
    ASSERT_TRUE(pane.wait_for_text("prompt>")) << pane.capture();
  }
  void command(const std::string& line) {
    pane.type(line);
    pane.keys("Enter");
  }
  // The hot key through the prefix chord (Ctrl+] then "."); true once the pop-up shows
  // its cursor at the top (keys typed before it starts would be dropped).
  bool pop_up() {
    pane.keys("C-]");
    pane.keys(".");
    return pane.wait_for_cursor(0, 0);
  }
  // The pid in the status line's "glimpt (process N) ...".
  int resident_pid() {
    std::string shown = pane.capture();
    size_t at = shown.find("glimpt (process ");
    return at == std::string::npos ? 0 : std::atoi(shown.c_str() + at + 16);
  }

  TmuxPane pane{80, 26};
  std::string d = pane.dir();
};

TEST_F(GlimptInHost, PopsUpOverTheShellAndGivesTheScreenBack) {
  command("glimpt -PLAIN");
  ASSERT_TRUE(pane.wait_for_text("Glimpt 1.00 is now available.")) << pane.capture();
  ASSERT_TRUE(pane.wait_for_text("is resident")) << pane.capture();
  int pid = resident_pid();
  command("printf '\\033[H\\033[2JAB\\nCD\\n'");
  ASSERT_TRUE(pane.wait_for_text("CD\nprompt>")) << pane.capture();
  std::string before = pane.capture_rows(25);

  ASSERT_TRUE(pop_up()) << pane.capture();
  pane.keys("F2");
  pane.keys("Right");
  pane.keys("Down");
  ASSERT_TRUE(pane.wait_for_cursor(1, 1)) << pane.capture();
  pane.keys("Enter");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return read_file(d + "/SCREEN.000") == "AB\r\nCD\r\n"; }))
      << read_file(d + "/SCREEN.000");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return pane.capture_rows(25) == before; })) << pane.capture();

  // The hot key as a terminal reports it with extended keys, and -PLAIN's next file.
  pane.type("\x1b[46;5u");
  ASSERT_TRUE(pane.wait_for_cursor(0, 0)) << pane.capture();
  pane.keys("F2");
  pane.keys("Right");
  pane.keys("Enter");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return read_file(d + "/SCREEN.001") == "AB\r\n"; }))
      << read_file(d + "/SCREEN.001");

  command("glimpt -PLAIN");
  ASSERT_TRUE(pane.wait_for_text("Glimpt 1.00 is already resident.")) << pane.capture();

  // F10 in a pop-up removes it: its process ends, and a new start installs it anew.
  ASSERT_TRUE(pop_up()) << pane.capture();
  pane.keys("F10");
  ASSERT_TRUE(pane.wait_for_text("glimpt (process " + std::to_string(pid) + ") ended"))
      << pane.capture();
  command("clear; glimpt -PLAIN");
  ASSERT_TRUE(pane.wait_for_text("Glimpt 1.00 is now available.")) << pane.capture();
  command("exit 4");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/status.txt").empty(); }));
  EXPECT_EQ(read_file(d + "/status.txt"), "4\n");
}

TEST_F(GlimptInHost, AResidentCopyThatDiesIsUnhookedAndTheShellGoesOn) {
  command("glimpt -PLAIN");
  ASSERT_TRUE(pane.wait_for_text("is resident")) << pane.capture();
  int pid = resident_pid();
  ASSERT_GT(pid, 0) << pane.capture();
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(pane.wait_for_text("glimpt (process " + std::to_string(pid) + ") ended"))
      << pane.capture();
  pane.keys("C-]");
  pane.keys(".");  // nobody takes the hot key now: the shell gets Ctrl+'.', a "."
  ASSERT_TRUE(pane.wait_for_text("prompt> .")) << pane.capture();
  pane.keys("C-u");
  command("echo still here");
  ASSERT_TRUE(pane.wait_for_text("still here\n")) << pane.capture();
  EXPECT_TRUE(read_file(d + "/SCREEN.000").empty());
}

// Another resident started later hooks the keyboard too: the removal is refused and
// glimpt stays usable; once that one is gone, the removal goes through.
TEST_F(GlimptInHost, TheRemovalWaitsForAResidentStartedLater) {
  command("glimpt -PLAIN");
  ASSERT_TRUE(pane.wait_for_text("is resident")) << pane.capture();
  int glimpt = resident_pid();
  command(KEYBOARD_TSR_PROBE);
  ASSERT_TRUE(pane.wait_for_text("keyboard_tsr (process ")) << pane.capture();
  std::string shown = pane.capture();
  int other = std::atoi(shown.c_str() + shown.find("keyboard_tsr (process ") + 22);
  command("clear");
  ASSERT_TRUE(pop_up()) << pane.capture();
  pane.keys("F10");  // refused: the request stays, and the next pop-up tries again
  ASSERT_TRUE(pop_up()) << pane.capture();
  pane.keys("F2");
  pane.keys("Right");
  pane.keys("Enter");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/SCREEN.000").empty(); }))
      << pane.capture();
  EXPECT_EQ(pane.capture().find("glimpt (process " + std::to_string(glimpt) + ") ended"),
            std::string::npos);
  ASSERT_EQ(kill(other, SIGKILL), 0);
  ASSERT_TRUE(pane.wait_for_text("keyboard_tsr (process " + std::to_string(other) + ") ended"))
      << pane.capture();
  ASSERT_TRUE(pop_up()) << pane.capture();
  pane.keys("Escape");  // the request still stands: this pop-up's end removes it
  ASSERT_TRUE(pane.wait_for_text("glimpt (process " + std::to_string(glimpt) + ") ended"))
      << pane.capture();
}

// As under DOS, where a pop-up finds the interrupted program's current directory, the
// capture goes where the shell is now, not where glimpt was started.
TEST_F(GlimptInHost, TheFileGoesToTheForegroundsDirectory) {
  command("glimpt -PLAIN");
  ASSERT_TRUE(pane.wait_for_text("is resident")) << pane.capture();
  command("mkdir -p later && cd later && clear");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return pane.format("#{cursor_y}") == "0"; })) << pane.capture();
  ASSERT_TRUE(pop_up()) << pane.capture();
  pane.keys("F2");
  pane.keys("Right");
  pane.keys("Enter");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/later/SCREEN.000").empty(); }))
      << pane.capture();
  EXPECT_TRUE(read_file(d + "/SCREEN.000").empty());
}

// In a plain terminal nothing could keep it resident: it says what to do instead.
TEST(GlimptInATerminal, SaysItNeedsTheSessionHost) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(80, 25);
  const std::string d = pane.dir();
  ASSERT_TRUE(pane.start("cd " + d + "\nenv -u TSRHOST " + qtest::built_program("glimpt") +
                         " -PLAIN\necho $? > status.txt\nexec sleep 600\n"));
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/status.txt").empty(); }));
  EXPECT_EQ(read_file(d + "/status.txt"), "1\n");
  EXPECT_NE(pane.capture().find("glimpt stays resident only inside the session host: start tsrhost"), std::string::npos)
      << pane.capture();
}

}  // namespace
