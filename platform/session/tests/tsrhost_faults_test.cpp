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
      {SIGSEGV, "exec sleep 600"},  // as a crash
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

// Hang-ups that keep coming while the host ends (a closing terminal window sends more
// than one) are taken too: the host still restores the terminal and removes its files.
TEST(TsrhostFaults, SignalsDuringTheEndDoNotCutItShort) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(80, 26);
  const std::string d = pane.dir();
  ASSERT_TRUE(pane.start("cd " + d + "\nstty -a > before.txt\n" + tsrhost() +
                         " sh -c 'echo \"$TSRHOST\" > dir.txt; echo ready; read line; "
                         "trap \"\" HUP; (while kill -HUP $PPID 2>/dev/null; do :; done) & exit 0'"
                         "\nstty -a > after.txt\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text("ready")) << pane.capture();
  std::string dir = first_line(d + "/dir.txt");
  pane.keys("Enter");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/after.txt").empty(); })) << pane.capture();
  EXPECT_FALSE(exists(dir)) << dir;
  EXPECT_EQ(read_file(d + "/after.txt"), read_file(d + "/before.txt"));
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

TEST(TsrhostFaults, APopUpThatTakesNoKeysIsUnhookedAndTheScreenComesBack) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(80, 26);
  const std::string d = pane.dir();
  ASSERT_TRUE(pane.start("cd " + d + "\nPS1='prompt> ' " + tsrhost() + " sh\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text("prompt>")) << pane.capture();
  pane.type(peer() + " popup-hang &");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("is resident")) << pane.capture();
  pane.type("x");  // pops it up: the keys after it go to the pop-up, which never takes them
  pane.type("yz");
  ASSERT_TRUE(pane.wait_for_text(") took no keys and was unhooked")) << pane.capture();
  pane.keys("C-u");
  pane.type("echo sh''ell back");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("shell back")) << pane.capture();
  pane.type("exit");
  pane.keys("Enter");
}

// A flood of output never locks the keyboard out: Ctrl+C reaches the shell.
TEST(TsrhostFaults, AFloodOfOutputStillTakesKeys) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(80, 26);
  const std::string d = pane.dir();
  ASSERT_TRUE(pane.start("cd " + d + "\nPS1='prompt> ' " + tsrhost() + " sh\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text("prompt>")) << pane.capture();
  pane.type("yes 'a flood of lines'");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("a flood of lines\na flood of lines")) << pane.capture();
  pane.keys("C-c");
  pane.type("echo fl''ood over");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("flood over")) << pane.capture();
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

namespace {

// The pane's rows of text without the host's status line, and its cursor.
std::string shown(TmuxPane& pane, int rows) {
  std::string screen = pane.capture(), out;
  size_t at = 0;
  for (int row = 0; row < rows && at < screen.size(); ++row) {
    size_t end = screen.find('\n', at);
    out += screen.substr(at, end - at + 1);
    at = end + 1;
  }
  return out + pane.format("cursor #{cursor_x},#{cursor_y}");
}

}  // namespace

// What a program writes shows through the host as it shows in the terminal itself:
// the same program in a plain pane and in tsrhost, the captures compared.
TEST(TsrhostFaults, ProgramsShowAsInTheTerminalItself) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* what;
    const char* script;  // sh; it ends with the screen to compare
  } cases[] = {
      {"a flood of output", "seq 1 300000; printf '\\033[44mblue\\033[0m\\n'; seq 1 5000 | tr '\\n' ' '"},
      {"the alternate screen and back",
       "echo main; printf '\\033[?1049h\\033[2J\\033[5;5Hon the alternate'; printf '\\033[?1049l'; echo back"},
      {"inside the alternate screen", "echo main; printf '\\033[?1049h\\033[H\\033[2J\\033[10;20Hthere'"},
      {"malformed and unknown sequences",
       "printf 'a\\033[999999;999999Hb\\033[H\\033[?q\\033]0;title\\007c\\033[38;5;999md\\033P junk "
       "\\033\\\\e\\r\\n\\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30"
       ";31;32;33mfg\\033[Zh'"},
      {"a resize asked of the terminal", "printf '\\033[8;50;100tasked\\n'; stty size"},
      {"a scrolling region", "printf '\\033[5;10r\\033[10;1H'; seq 1 40; printf '\\033[r'"},
  };
  for (const Case& c : cases) {
    TmuxPane plain(80, 25), hosted(80, 26);
    for (TmuxPane* pane : {&plain, &hosted}) {
      const std::string d = pane->dir();
      qtest::write_file(d + "/program.sh", std::string(c.script) + "\n: > done\nexec sleep 600\n");
      std::string run = pane == &hosted ? tsrhost() + " sh program.sh" : "sh program.sh";
      ASSERT_TRUE(pane->start("cd " + d + "\nLC_ALL=C.UTF-8 " + run + "\n"));
      ASSERT_TRUE(TmuxPane::wait_for([&] { return exists(d + "/done"); })) << c.what;
    }
    std::string expected;
    EXPECT_TRUE(TmuxPane::wait_for([&] { return (expected = shown(plain, 25)) == shown(hosted, 25); }))
        << c.what << "\n" << expected << "\n---\n" << shown(hosted, 25);
  }
}

bool stopped(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  size_t end = stat.rfind(')');
  return end != std::string::npos && stat.compare(end + 1, 3, " T ") == 0;
}

// The host's terminal (libvterm) keeps one saved cursor for ESC 7 and for the alternate
// screen: a program that saved its cursor in its frames still leaves the shell's cursor
// where it was, as in the terminal itself, so its last screen is printed below the
// command. Also when it was stopped and continued in between.
TEST(TsrhostFaults, AProgramsSavedCursorDoesNotMoveTheShells) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane plain(80, 25), hosted(80, 26);
  for (TmuxPane* pane : {&plain, &hosted}) {
    const std::string d = pane->dir();
    // `set -m`: the probe a job of its own, so that it can be stopped and taken on again.
    qtest::write_file(d + "/program.sh", "set -m\necho one; echo two\n" SCREEN_PROBE
                                         " probe.pid\nwhile [ ! -e go ]; do sleep 0.02; done\nfg\n"
                                         ": > done\nexec sleep 600\n");
    std::string run = pane == &hosted ? tsrhost() + " sh program.sh" : "sh program.sh";
    ASSERT_TRUE(pane->start("cd " + d + "\nLC_ALL=C.UTF-8 " + run + "\n"));
    ASSERT_TRUE(pane->wait_for_text("probe ready")) << pane->capture();
    pane->keys("x");  // a frame that changes a row above the cursor's
    ASSERT_TRUE(pane->wait_for_text("key 2D78")) << pane->capture();
    pid_t pid = std::stoi(first_line(d + "/probe.pid"));
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(TmuxPane::wait_for([&] { return stopped(pid); }));
    qtest::write_file(d + "/go", "");
    ASSERT_TRUE(TmuxPane::wait_for([&] { return !stopped(pid); }));
    pane->keys("y");
    ASSERT_TRUE(pane->wait_for_text("key 1579")) << pane->capture();
    pane->keys("Enter");
    ASSERT_TRUE(TmuxPane::wait_for([&] { return exists(d + "/done"); })) << pane->capture();
  }
  std::string expected;
  EXPECT_TRUE(TmuxPane::wait_for([&] { return (expected = shown(plain, 25)) == shown(hosted, 25); }))
      << expected << "\n---\n" << shown(hosted, 25);
}
