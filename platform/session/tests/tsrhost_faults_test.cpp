// tsrhost when things go wrong: asked to end by a signal, a resident program that never
// answers, peers that do not speak the protocol. Each time the session goes on or ends
// cleanly: the terminal as it was, the session's directory gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/testing/run_program.h"
#include "platform/testing/tmux_pane.h"

namespace {

using qtest::read_file;
using qtest::TmuxPane;

std::string tsrhost() { return qtest::built_program("tsrhost"); }
std::string peer() { return qtest::built_program("session_peer"); }

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string first_line(const std::string& path) {
  std::string text = read_file(path);
  return text.substr(0, text.find('\n'));
}

TEST(TsrhostFaults, EveryWayOutEndsTheSessionCleanly) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    int sig;            // sent to the host; 0: the shell ends by itself
    const char* shell;  // what runs inside; one ignores the hang-up and must be killed
  } cases[] = {
      {0, "read line; exit 3"},
      {SIGTERM, "exec sleep 600"},
      {SIGHUP, "trap \"\" HUP; exec sleep 600"},
  };
  for (const Case& c : cases) {
    TmuxPane pane(80, 26);
    const std::string d = pane.dir();
    ASSERT_TRUE(pane.start("cd " + d + "\nstty -a > before.txt\n" + tsrhost() +
                           " sh -c 'echo $PPID > host.pid; echo \"$TSRHOST\" > dir.txt; echo ready; " +
                           c.shell + "'\necho $? > status.txt\nstty -a > after.txt\nexec sleep 600\n"));
    ASSERT_TRUE(pane.wait_for_text("ready")) << pane.capture();
    std::string dir = first_line(d + "/dir.txt");
    ASSERT_TRUE(exists(dir + "/host.sock")) << dir;
    if (c.sig) ASSERT_EQ(::kill(std::atoi(read_file(d + "/host.pid").c_str()), c.sig), 0);
    else pane.keys("Enter");
    ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/after.txt").empty(); }))
        << c.sig << "\n" << pane.capture();
    EXPECT_EQ(read_file(d + "/status.txt"), std::to_string(c.sig ? 128 + c.sig : 3) + "\n");
    EXPECT_FALSE(exists(dir)) << dir;
    EXPECT_EQ(read_file(d + "/after.txt"), read_file(d + "/before.txt"));
    EXPECT_EQ(pane.format("#{alternate_on} #{mouse_any_flag}"), "0 0");
  }
}

TEST(TsrhostFaults, AResidentThatNeverAnswersIsUnhookedAndTheShellGoesOn) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(80, 26);
  const std::string d = pane.dir();
  ASSERT_TRUE(pane.start("cd " + d + "\nPS1='prompt> ' " + tsrhost() + " sh\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text("prompt>")) << pane.capture();
  pane.type(peer() + " hang &");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("is resident")) << pane.capture();
  // The first key waits for the silent program's answer, then goes on to the shell.
  pane.type("echo st''ill here");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("still here")) << pane.capture();
  EXPECT_NE(pane.capture().find("session_peer (process "), std::string::npos) << pane.capture();
  EXPECT_NE(pane.capture().find(") did not answer and was unhooked"), std::string::npos) << pane.capture();
  pane.type("exit");
  pane.keys("Enter");
}

TEST(TsrhostFaults, APeerOutsideTheProtocolIsRefused) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(80, 26);
  const std::string d = pane.dir();
  const std::string p = peer();
  ASSERT_TRUE(pane.start("cd " + d + "\n" + tsrhost() + " sh -c '" + p + " garbage; " + p + " short; " + p +
                         " version 99; read line'\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text("version refused")) << pane.capture();
  std::string screen = pane.capture();
  EXPECT_NE(screen.find("garbage closed"), std::string::npos) << screen;
  EXPECT_NE(screen.find("short closed"), std::string::npos) << screen;
  EXPECT_NE(screen.find("refused a program of protocol version 99"), std::string::npos) << screen;
  pane.keys("Enter");
}

}  // namespace
