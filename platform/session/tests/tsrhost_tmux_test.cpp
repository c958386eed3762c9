// tsrhost in a real terminal: a tmux pane runs it, the shell inside shows through it,
// keys reach the shell as a terminal would send them, and the terminal is as it was
// afterwards.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/run_program.h"
#include "platform/testing/tmux_pane.h"

namespace {

using qtest::read_file;
using qtest::TmuxPane;

std::string tsrhost() { return qtest::built_program("tsrhost"); }

TEST(TsrhostInTmux, ShowsTheShellAndEndsWithItsStatus) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(80, 26);
  const std::string d = pane.dir();
  ASSERT_TRUE(pane.start("cd " + d + "\nstty -a > before.txt\nLC_ALL=C.UTF-8 " + tsrhost() +
                         " sh -c 'printf \"\\033[1;31mred\\033[0m plain\\n\"; read line; "
                         "echo \"got $line\"; read more; exit 7'\n"
                         "echo $? > status.txt\nstty -a > after.txt\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text("red plain")) << pane.capture();
  EXPECT_NE(pane.capture().find(" tsrhost │ Ctrl+] . = Ctrl+.  Ctrl+] - = Ctrl+-"),
            std::string::npos)
      << pane.capture();
  EXPECT_EQ(pane.format("#{alternate_on}"), "1");
  pane.type("hello");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("got hello")) << pane.capture();
  pane.keys("Enter");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/after.txt").empty(); }))
      << pane.capture();
  EXPECT_EQ(read_file(d + "/status.txt"), "7\n");
  EXPECT_EQ(read_file(d + "/after.txt"), read_file(d + "/before.txt"));
  EXPECT_EQ(pane.format("#{alternate_on} #{mouse_any_flag}"), "0 0");
}

// The shell gets the bytes a terminal sends, in the form it asked for: legacy, or
// xterm's modifyOtherKeys, with the prefix chord giving Ctrl+'.' and Ctrl+'-'.
TEST(TsrhostInTmux, KeysReachTheShellAsATerminalSendsThem) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* setup;  // what the program asks of its terminal first
    const char* keys;   // tmux send-keys, one after another
    std::string bytes;
  } cases[] = {
      {"", "C-a M-x F5 Up C-] .", "\x01\x1bx\x1b[15~\x1b[A."},
      {"\\033[>4;2m", "C-] . C-] - C-] C-]", "\x1b[27;5;46~\x1b[27;5;45~\x1b[27;5;93~"},
  };
  for (const Case& c : cases) {
    TmuxPane pane(80, 26);
    const std::string d = pane.dir();
    std::string count = std::to_string(c.bytes.size());
    ASSERT_TRUE(pane.start("cd " + d + "\nLC_ALL=C.UTF-8 " + tsrhost() +
                           " sh -c 'stty raw -echo; printf \"" + c.setup +
                           "ready\\r\\n\"; head -c " + count + " > keys.bin; stty sane'\n"
                           "echo done > done.txt\nexec sleep 600\n"));
    ASSERT_TRUE(pane.wait_for_text("ready")) << pane.capture();
    std::string keys = c.keys;
    for (size_t at = 0; at < keys.size();) {
      size_t blank = keys.find(' ', at);
      pane.keys(keys.substr(at, blank - at));
      at = blank == std::string::npos ? keys.size() : blank + 1;
    }
    ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/done.txt").empty(); }))
        << c.keys << "\n" << pane.capture();
    EXPECT_EQ(read_file(d + "/keys.bin"), c.bytes) << c.keys;
  }
}

// A program that switches the PC screen to 43 or 50 rows gets a terminal of that size,
// shown with the status line below it, when the real terminal has the room.
TEST(TsrhostInTmux, TheTerminalFollowsTheScreensRows) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    int pane_rows, rows;
    int shown;  // the rows the shell's terminal has afterwards
  } cases[] = {{52, 50, 50}, {52, 43, 43}, {30, 43, 25}};
  for (const Case& c : cases) {
    TmuxPane pane(80, c.pane_rows);
    const std::string d = pane.dir();
    qtest::write_file(d + "/rows.ini", "[machine]\nadapter = vga\nclock = virtual\nrows = " + std::to_string(c.rows) + "\n");
    ASSERT_TRUE(pane.start("cd " + d + "\nLC_ALL=C.UTF-8 " + tsrhost() + " sh -c 'QUENDAL_MACHINE=" + d +
                           "/rows.ini " + qtest::built_program("portinfo") +
                           "; stty size > size.txt; read line'\nexec sleep 600\n"));
    ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/size.txt").empty(); })) << pane.capture();
    EXPECT_EQ(read_file(d + "/size.txt"), std::to_string(c.shown) + " 80\n") << c.rows;
    auto status_line_below = [&] {
      std::string screen = pane.capture();
      size_t row_start = 0;
      for (int row = 0; row < c.shown && row_start < screen.size(); ++row)
        row_start = screen.find('\n', row_start) + 1;
      return row_start < screen.size() && screen.compare(row_start, 12, " tsrhost \xe2\x94\x82") == 0;
    };
    EXPECT_TRUE(TmuxPane::wait_for(status_line_below)) << c.rows << "\n" << pane.capture();
    pane.keys("Enter");
  }
}

// The user resizes the real terminal: without a row to spare the status line goes, the
// shell's screen stays; with one again it comes back.
TEST(TsrhostInTmux, TheStatusLineGivesWayWhenTheTerminalShrinks) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(80, 26);
  const std::string d = pane.dir();
  ASSERT_TRUE(pane.start("cd " + d + "\nLC_ALL=C.UTF-8 " + tsrhost() +
                         " sh -c 'echo on the screen; read line'\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text(" tsrhost \xe2\x94\x82")) << pane.capture();
  pane.resize(80, 25);
  ASSERT_TRUE(TmuxPane::wait_for([&] {
    std::string shown = pane.capture();
    return shown.find(" tsrhost ") == std::string::npos && shown.find("on the screen") != std::string::npos;
  })) << pane.capture();
  pane.resize(80, 26);
  ASSERT_TRUE(pane.wait_for_text(" tsrhost \xe2\x94\x82")) << pane.capture();
  EXPECT_NE(pane.capture().find("on the screen"), std::string::npos) << pane.capture();
  pane.keys("Enter");
}

TEST(TsrhostInTmux, ATerminalTooSmallIsRefusedWithAMessage) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(60, 20);
  const std::string d = pane.dir();
  ASSERT_TRUE(pane.start("cd " + d + "\n" + tsrhost() + " true 2> err.txt\necho $? > status.txt\n"
                         "exec sleep 600\n"));
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/status.txt").empty(); }));
  EXPECT_EQ(read_file(d + "/status.txt"), "2\n");
  EXPECT_NE(read_file(d + "/err.txt").find("at least 80x25"), std::string::npos)
      << read_file(d + "/err.txt");
}

}  // namespace
