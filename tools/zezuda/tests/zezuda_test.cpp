// The transfer stand-in: its reading of transfer files, and the built program carrying
// out requests on a private drive.
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include "platform/testing/run_program.h"
#include "platform/testing/temp_drive.h"
#include "tools/zezuda/transfer_list.h"

namespace zezuda {
namespace {

// The cases cover CR LF and bare LF, a last line without an end, text after 1Ah, a header in lower
// case and names with spaces. Wildcards are expected back unexpanded, and FILE(s) is a fixed
// marker, so a receive request has no names.
TEST(TransferList, GoodFiles) {
  struct Case {
    const char* bytes;
    RequestKind kind;
    std::vector<std::string> names;
  } cases[] = {
      {"[SEND]\r\nC:\\DATA\\A.TXT\r\nC:\\DATA\\B.TXT\r\n", RequestKind::Send,
       {"C:\\DATA\\A.TXT", "C:\\DATA\\B.TXT"}},
      {"[RECEIVE]\r\nFILE(s)\r\n", RequestKind::Receive, {}},
      {"[copy]\nc:\\work\\*.*", RequestKind::Copy, {"c:\\work\\*.*"}},  // LF only, no last LF
      {"[ERASE]\r\nD:\\X\r\n\x1A garbage after the end", RequestKind::Erase, {"D:\\X"}},
      {"[MOVE]\r\nC:\\MY DIR\\A B.TXT\r\n", RequestKind::Move, {"C:\\MY DIR\\A B.TXT"}},
  };
  for (const Case& c : cases) {
    TransferList list;
    ParseError error;
    // An assertion rather than an expectation, because after a failed parse the list was never
    // filled and comparing it would tell nothing.
    ASSERT_TRUE(parse_transfer_list(c.bytes, list, error)) << c.bytes << ": " << error.what;
    EXPECT_EQ(list.kind, c.kind) << c.bytes;
    EXPECT_EQ(list.names, c.names) << c.bytes;
  }
}

TEST(TransferList, BadFilesNameTheLine) {
  struct Case {
    const char* bytes;
    int line;
    const char* what;
  } cases[] = {
      {"", 1, "the file is empty"},
      {"\x1A[SEND]\r\n", 1, "the file is empty"},
      {"[PRINT]\r\nC:\\A\r\n", 1, "not a transfer request: [PRINT]"},
      {"[SEND]\r\n", 2, "no file names"},
      {"[SEND]\r\nC:\\A\r\n\r\nC:\\B\r\n", 3, "empty line where a name belongs"},
      {"[COPY]\r\nA.TXT\r\n", 2, "not a full DOS path: A.TXT"},
      {"[COPY]\r\n/etc/passwd\r\n", 2, "not a full DOS path: /etc/passwd"},
      {"[ERASE]\r\nC:\\A\x01" "B\r\n", 2, "control character in a name: C:\\A\\x01B"},
      {"[RECEIVE]\r\n", 2, "FILE(s) expected after [RECEIVE]"},
      {"[RECEIVE]\r\nFILE(s)\r\nC:\\A\r\n", 3, "nothing may follow FILE(s)"},
  };
  for (const Case& c : cases) {
    TransferList list;
    ParseError error;
    EXPECT_FALSE(parse_transfer_list(c.bytes, list, error)) << c.bytes;
    EXPECT_EQ(error.line, c.line) << c.bytes;
    EXPECT_EQ(error.what, c.what) << c.bytes;
  }
}

// Each test gets its own fixture and so its own drive. Within a test, run() rewrites the transfer
// file and the machine file each time, while DATA and OUT keep what earlier runs did to them.
class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    d.mkdir("DATA");
    d.mkdir("OUT");
    // The text is 7 bytes with its CR LF, the count the copy test looks for in the output. C.DOC
    // is there so that *.TXT has something to pass over.
    d.write("DATA/A.TXT", "alpha\r\n");
    d.write("DATA/B.TXT", "beta\r\n");
    d.write("DATA/C.DOC", "gamma\r\n");
  }
  // Runs ZEZUDA with the transfer file and arguments, COM1 on `com1`.
  qtest::Run run(const std::string& transfer, std::vector<std::string> args,
                 const std::string& com1 = "/nonexistent/tty", const std::string& path = "") {
    // Written even for runs whose arguments do not name it; those pass an empty text.
    d.write("MENU/TRANSFER.TEL", transfer);
    qtest::MachineFile m;
    m.drive_c = d.root;
    m.sections = "[devices]\nCOM1 = " + com1 + "\n";
    d.write_machine(m);
    qtest::Command c;
    c.program = qtest::built_program("zezuda");
    c.args = std::move(args);
    c.cwd = d.root;
    c.env = {{"QUENDAL_MACHINE", d.machine_file()}};
    // A test that passes a directory without programs here makes the search for sz fail, whatever
    // the host has installed.
    if (!path.empty()) c.env["PATH"] = path;
    return qtest::run_program(c);
  }
  qtest::TempDrive d;
};

TEST_F(StandIn, CopiesAndMovesWithoutOverwriting) {
  // One of the two files that *.TXT matches is already at the destination, so the run has to copy
  // A.TXT, leave B.TXT alone and still report failure.
  d.write("OUT/B.TXT", "kept\r\n");
  qtest::Run r = run("[COPY]\r\nC:\\DATA\\*.TXT\r\n",
                     {"@C:\\MENU\\TRANSFER.TEL", "-DC:\\OUT\\", "-SHOW"});
  EXPECT_EQ(r.status, 1) << r.err;  // one file was not copied
  EXPECT_EQ(d.read("OUT/A.TXT"), "alpha\r\n");
  EXPECT_EQ(d.read("OUT/B.TXT"), "kept\r\n");
  EXPECT_FALSE(d.exists("OUT/C.DOC"));
  EXPECT_NE(r.err.find("C:\\OUT\\B.TXT exists already; it is left as it is"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Copying C:\\DATA\\A.TXT to C:\\OUT\\A.TXT\n\r  7 of 7 bytes\n"),
            std::string::npos)
      << r.out;

  // The transfer file's path may come as a host path, as the menu's start translates it.
  r = run("[MOVE]\r\nC:\\DATA\\C.DOC\r\nC:\\DATA\\NONE.TXT\r\n",
          {"@" + d.host("MENU/TRANSFER.TEL"), "-DC:\\OUT\\"});
  // The missing second name must not keep the first from being moved. C.DOC can have reached OUT
  // by this run alone, since its absence was checked after the copy.
  EXPECT_EQ(d.read("OUT/C.DOC"), "gamma\r\n");
  EXPECT_FALSE(d.exists("DATA/C.DOC"));
  EXPECT_NE(r.err.find("not found: C:\\DATA\\NONE.TXT"), std::string::npos) << r.err;

  // A.TXT is still in DATA because the first run copied it. NODIR is never created, so the
  // destination is what fails.
  r = run("[COPY]\r\nC:\\DATA\\A.TXT\r\n", {"@C:\\MENU\\TRANSFER.TEL", "-DC:\\NODIR\\"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the destination directory C:\\NODIR\\ does not exist"), std::string::npos);
}

// One plain name and one wildcard matching a single file make the two erasures counted at the end;
// B.TXT matches neither and has to survive.
TEST_F(StandIn, Erases) {
  qtest::Run r = run("[ERASE]\r\nC:\\DATA\\A.TXT\r\nC:\\DATA\\*.DOC\r\n",
                     {"@C:\\MENU\\TRANSFER.TEL", "-DC:\\DATA\\", "-SHOW"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(d.exists("DATA/A.TXT"));
  EXPECT_FALSE(d.exists("DATA/C.DOC"));
  EXPECT_TRUE(d.exists("DATA/B.TXT"));
  EXPECT_NE(r.out.find("2 file(s) erased"), std::string::npos);
}

TEST_F(StandIn, RefusesWhatItCannotDo) {
  struct Case {
    std::string transfer;
    std::vector<std::string> args;
    std::string com1;
    std::string message;
  } cases[] = {
      {"[SEND]\r\nC:\\DATA\\A.TXT\r\n[SEND]\r\n", {"@C:\\MENU\\TRANSFER.TEL"}, "/nonexistent/tty",
       "C:\\MENU\\TRANSFER.TEL:3: not a full DOS path: [SEND]"},
      {"", {"@C:\\MENU\\NONE.TEL"}, "/nonexistent/tty", "cannot read the transfer file C:\\MENU\\NONE.TEL"},
      {"", {"-FAST"}, "/nonexistent/tty", "unknown argument: -FAST"},
      // Standard input and output are no terminal here, and COM1 is no line.
      {"[SEND]\r\nC:\\DATA\\A.TXT\r\n", {"@C:\\MENU\\TRANSFER.TEL", "-SHOW"}, "/nonexistent/tty",
       "no line to send over: COM1 (/nonexistent/tty): No such file or directory"},
      {"[RECEIVE]\r\nFILE(s)\r\n", {"@C:\\MENU\\TRANSFER.TEL"}, "/dev/null",
       "no line to receive over: COM1 (/dev/null) is not a serial line"},
  };
  for (const Case& c : cases) {
    qtest::Run r = run(c.transfer, c.args, c.com1);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refused request must leave its source file in place.
    EXPECT_TRUE(d.exists("DATA/A.TXT"));
  }
}

// A pseudo-terminal serves both halves: it counts as a terminal, so sending accepts it as a line,
// but it has no modem control lines, so hanging up fails.
TEST_F(StandIn, HangUpNeedsARealSerialDeviceAndSendingNeedsSz) {
  int master, slave;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  qtest::Run r = run("", {"-HANGUP"}, name);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(std::string("There is no line to hang up: COM1 (") + name +
                       ") has no modem control lines"),
            std::string::npos)
      << r.out << r.err;
  // A line, but no sz to send with.
  r = run("[SEND]\r\nC:\\DATA\\A.TXT\r\n", {"@C:\\MENU\\TRANSFER.TEL"}, name, "/nonexistent");
  // The line opened this time, so the message comes from run_over_line, which gives up before it
  // forks.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no ZMODEM program: sz (from lrzsz) is not installed"), std::string::npos) << r.err;
  ::close(master);
  ::close(slave);
  // Here the device cannot even be opened; the text compared stops before the system's error
  // message.
  r = run("", {"-HANGUP"}, "/nonexistent/tty");
  EXPECT_NE(r.out.find("There is no line to hang up: COM1 (/nonexistent/tty)"), std::string::npos);
}

}  // namespace
}  // namespace zezuda
