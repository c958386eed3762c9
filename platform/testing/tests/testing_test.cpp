// The shared test support itself: reading a screen log, running a program, the drive.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/testing/run_program.h"
#include "platform/testing/snapshots.h"
#include "platform/testing/temp_drive.h"

namespace {

TEST(TestingScreenLog, SnapshotsAttributesAndEvents) {
  const std::string text =
      "=== screen 1 rows=2 cols=4 cursor=3,1\n"
      "ab  \n"
      "┌─x \n"
      "=== attributes 1\n"
      "07070707\n"
      "0F1E7000\n"
      "=== beep\n"
      "=== screen 2 rows=2 cols=4 cursor=0,0\n"
      "    \n"
      "done\n"
      "=== beep\n"
      "=== exit 3\n";
  qtest::ScreenLog log = qtest::parse_screen_log(text);
  // The checks below index both snapshots, so a wrong count has to stop the test here.
  ASSERT_EQ(log.screens.size(), 2u);
  const qtest::Snapshot& first = log.screens[0];
  EXPECT_EQ(first.header, "=== screen 1 rows=2 cols=4 cursor=3,1");
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.cursor_col, 3);
  EXPECT_EQ(first.cursor_row, 1);
  // Trailing blanks belong to a row. The box characters take three bytes each, which sets byte
  // offsets and columns apart in the second row.
  EXPECT_EQ(first.rows, (std::vector<std::string>{"ab  ", "┌─x "}));
  // Columns count cells, not bytes.
  int col = -1;
  EXPECT_EQ(first.find("x", &col), 1);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(first.cells(1), U"┌─x ");
  // Cell 1 is digits 2 and 3 of "0F1E7000", that is 1E.
  EXPECT_EQ(first.attr(1, 1), 0x1E);
  EXPECT_EQ(first.attr(9, 1), 0);  // past the row
  // The second header must end the attribute part of the first snapshot; otherwise "done" would
  // land in `attrs` instead of `rows`.
  EXPECT_TRUE(log.screens[1].attrs.empty());
  EXPECT_EQ(log.first_with("done"), &log.screens[1]);
  EXPECT_EQ(log.first_with("nowhere"), nullptr);
  // Addresses are compared, so this holds only if the log's own snapshot is returned and not a
  // copy.
  EXPECT_EQ(&log.last(), &log.screens[1]);
  EXPECT_EQ(log.events, (std::vector<std::string>{"screen", "beep", "screen", "beep", "exit 3"}));
  EXPECT_EQ(log.beeps(), 2);

  qtest::ScreenLog empty = qtest::parse_screen_log("");
  EXPECT_TRUE(empty.last().rows.empty());
  EXPECT_EQ(empty.last().find("x"), -1);
}

TEST(TestingRunProgram, InputEnvironmentDirectoryAndStatus) {
  qtest::TempDrive d;
  d.mkdir("WORK");
  ::setenv("QUENDAL_TESTING_LEAK", "leaked", 1);  // the test's own environment stays out
  qtest::Command c;
  c.program = "/bin/sh";
  // cat returns only once standard input ends, so reaching printf shows that the input was closed
  // after its text. The three values go to standard error, which keeps them apart from the echoed
  // input.
  c.args = {"-c", "cat; printf '%s|%s|%s' \"$GREETING\" \"$QUENDAL_TESTING_LEAK\" \"$(pwd)\" >&2; exit 7"};
  c.cwd = d.host("WORK");
  c.env = {{"GREETING", "hello"}};
  c.input = "typed\n";
  qtest::Run r = qtest::run_program(c);
  ::unsetenv("QUENDAL_TESTING_LEAK");
  EXPECT_EQ(r.status, 7);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "typed\n");
  // The empty middle field is the variable set in the test's environment, which did not reach the
  // program.
  EXPECT_EQ(r.err, "hello||" + d.host("WORK"));

  // The shell sends the signal to itself, so it ends by SIGTERM (15) and the status is 143.
  c.args = {"-c", "kill -TERM $$"};
  EXPECT_EQ(qtest::run_program(c).status, 128 + SIGTERM);

  // The working directory is still a valid one, so only the missing program can make the start
  // fail.
  c.program = d.host("missing");
  r = qtest::run_program(c);
  EXPECT_EQ(r.status, -1);
  EXPECT_NE(r.err.find("cannot start"), std::string::npos) << r.err;
}

TEST(TestingRunProgram, AHungProgramIsKilledAtTheLimit) {
  qtest::Command c;
  c.program = "/bin/sh";
  // The shell waits for a background child that inherits its output, so at the limit two processes
  // are alive and hold that output open.
  c.args = {"-c", "sleep 600 & wait"};
  c.timeout_ms = 100;
  qtest::Run r = qtest::run_program(c);
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.status, -1);
  EXPECT_NE(r.err.find("killed after 100 ms"), std::string::npos) << r.err;
}

TEST(TestingRunProgram, TheScreenLogIsFreshAndReadBack) {
  qtest::TempDrive d;
  // The script writes its log only where no file exists. If this old one were still there when the
  // program starts, "old" would be read back instead of "new".
  qtest::write_file(d.screen_log(), "=== screen 1 rows=1 cols=2 cursor=0,0\nold\n");
  qtest::Command c;
  c.program = "/bin/sh";
  c.args = {"-c", "test -e \"$LOG\" || printf '=== screen 1 rows=1 cols=2 cursor=1,0\\nnew\\n=== exit 0\\n' > \"$LOG\""};
  c.env = {{"LOG", d.screen_log()}};
  c.screen_log = d.screen_log();
  qtest::Run r = qtest::run_program(c);
  // Without a snapshot, last() has no rows and the rows[0] below would be out of range, hence the
  // ASSERT.
  ASSERT_EQ(r.screens.size(), 1u) << r.log;
  EXPECT_EQ(r.last().rows[0], "new");
  EXPECT_EQ(r.count("exit 0"), 1);
}

TEST(TestingTempDrive, FilesOnTheDriveAndEverythingGoesAtTheEnd) {
  std::string dir;
  {
    // The inner scope runs the destructor before the last check; the path is copied out because
    // `d` is gone by then.
    qtest::TempDrive d("testing-test");
    dir = d.dir;
    EXPECT_EQ(d.root, d.dir + "/c");
    d.write("A/B/NOTE.TXT", "text");
    EXPECT_EQ(d.read("A/B/NOTE.TXT"), "text");
    EXPECT_TRUE(d.exists("A/B"));
    ::chmod(d.host("A").c_str(), 0500);  // a test that took the rights away
  }
  // Removing B needs write permission on A, so the tree can go for an ordinary user only if the
  // destructor gives the rights back first.
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(TestingMachineFile, SectionsInOrder) {
  qtest::MachineFile m;
  m.machine = "adapter = mda\n";
  m.sections = "[bios]\ncom = 0\n";
  m.drive_c = "/x";
  m.key_script = "/k";
  m.screen_log = "/l";
  m.attributes = true;
  // There is no [screen] section because `screen_text` is empty, and the adapter key still stands
  // ahead of [bios].
  EXPECT_EQ(qtest::machine_text(m),
            "[machine]\nclock = virtual\ndisplay = headless\nadapter = mda\n[bios]\ncom = 0\n"
            "[drives]\nC = /x\ncurrent = C\n[keyboard]\nscript = /k\n"
            "[log]\nscreen = /l\nattributes = yes\n");
  EXPECT_EQ(qtest::machine_text({}), "[machine]\nclock = virtual\ndisplay = headless\n");
}

}  // namespace
