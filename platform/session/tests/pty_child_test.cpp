/*
 * Runs real programs through spawn_in_pty and checks what they left on the terminal and how they
 * ended. Each test drains the master first, then reaps the child by its pid, then closes the
 * master.
 */
#include "platform/session/pty_child.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace session {
namespace {

// Everything the child writes until its side of the terminal is closed.
std::string read_all(int master) {
  std::string out;
  char buffer[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    // Each wait is limited to ten seconds, so a child that stays silent ends the read instead of
    // hanging the test.
    if (poll(&p, 1, 10000) <= 0) break;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, size_t(n));
      continue;
    }
    if (n < 0 && errno == EAGAIN) continue;
    break;  // EIO: the child's side is gone
  }
  return out;
}

TEST(PtyChild, RunsTheProgramOnATerminalOfTheGivenSize) {
  PtyChild child;
  std::string error;
  ASSERT_TRUE(spawn_in_pty({"sh", "-c", "stty size; echo $TERM; exit 3"}, 80, 43, child, error))
      << error;
  std::string out = read_all(child.master);
  int status = 0;
  ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
  close(child.master);
  // stty prints rows before columns, so a terminal 80 wide and 43 high reads "43 80".
  EXPECT_NE(out.find("43 80"), std::string::npos) << out;
  EXPECT_NE(out.find("xterm-256color"), std::string::npos) << out;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST(PtyChild, AProgramThatCannotStartSaysSoAndEnds127) {
  PtyChild child;
  std::string error;
  // The spawn itself still succeeds: the failure shows only as text on the terminal and as status
  // 127.
  ASSERT_TRUE(spawn_in_pty({"/no/such/program"}, 80, 25, child, error)) << error;
  std::string out = read_all(child.master);
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.master);
  EXPECT_NE(out.find("/no/such/program"), std::string::npos) << out;
  EXPECT_EQ(WEXITSTATUS(status), 127);
}

}  // namespace
}  // namespace session
