// Transfer requests and the programs they start, on the real binary: a stand-in
// transfer program that records its arguments and the transfer file, the real stand-ins
// from tools/, and the resident-mode rules in-process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "corvanda/remote/child_programs.h"
#include "corvanda/remote/file_dialog.h"
#include "corvanda/remote/resident.h"
#include "corvanda/remote/transfer_file.h"
#include "corvanda/remote/transfer_request.h"
#include "corvanda/shell/dialogs.h"
#include "harness.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "platform/testing/tmux_pane.h"
#include "platform/toolkit/toolkit.h"

namespace corvanda_test {
namespace {

namespace fs = std::filesystem;

// Records its arguments and a copy of the transfer file beside itself.
const char kRecorder[] =
    "#!/bin/sh\n"
    "d=$(dirname \"$0\")\n"
    "printf '%s\\n' \"$@\" > \"$d/args.txt\"\n"
    "cp \"${1#@}\" \"$d/transfer.txt\"\n"
    "echo recorder ran\n";

class Transfers : public ::testing::Test {
 protected:
  void SetUp() override {
    d.mkdir("WORK");
    d.mkdir("OUT");
    d.write("WORK/A.TXT", "a\r\n");
    d.write("WORK/B.TXT", "b\r\n");
    d.write("WORK/X.TXT", "x\r\n");
  }
  // The recorder as ZEZUDA.EXE in a directory of C: ("WORK", "BIN").
  void recorder_in(const std::string& dir) {
    d.write(dir + "/ZEZUDA.EXE", kRecorder);
    fs::permissions(d.host(dir + "/ZEZUDA.EXE"), fs::perms::owner_all, fs::perm_options::add);
  }
  Result run(const std::string& keys, const Machine& m = {}, const std::string& cwd = "WORK") {
    return d.run(keys, {}, m, cwd);
  }
  std::string args(const std::string& dir = "WORK") const { return d.read(dir + "/args.txt"); }
  std::string transfer(const std::string& dir = "WORK") const {
    return d.read(dir + "/transfer.txt");
  }
  std::string tel() const { return "@" + d.host("MENU/TRANSFER.TEL"); }
  Drive d;
};

TEST_F(Transfers, SendTwoNamesThenGo) {
  recorder_in("WORK");
  Machine colours;
  colours.attributes = true;
  Result r = run("Alt+V s \"a.txt\" Enter \"B.TXT\" Enter Alt+G", colours);
  EXPECT_EQ(r.status, 125) << r.err;
  EXPECT_EQ(transfer(), "[SEND]\r\nC:\\WORK\\A.TXT\r\nC:\\WORK\\B.TXT\r\n");
  EXPECT_EQ(args(), tel() + "\n-SHOW\n");
  EXPECT_NE(r.out.find("\nProgram: C:\\WORK\\ZEZUDA.EXE\nParameters: @C:\\MENU\\TRANSFER.TEL -SHOW \n"
                       "recorder ran\n\nDone.\n"),
            std::string::npos)
      << r.out;
  // Each accepted name in its box, numbered; the count and the file name in the " Send"
  // box, cut at its edge; the menu is back afterwards.
  const Screen* first = r.first_with("Previous #1");
  ASSERT_NE(first, nullptr);
  int col, row = first->find("A.TXT", &col);
  EXPECT_EQ(row, 11);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(first->attr(col, row), 0x2F);  // white on green, text and frame
  EXPECT_EQ(first->attr(col - 1, row), 0x2F);
  EXPECT_NE(r.first_with("Previous #2"), nullptr);
  const Screen& last = r.last();
  row = last.find("2@TRANSFER.T", &col);
  EXPECT_EQ(row, 22);
  EXPECT_EQ(col, 66);
  EXPECT_FALSE(last.contains("2@TRANSFER.TE"));
  EXPECT_TRUE(last.contains("┌──  Send"));
  EXPECT_TRUE(last.contains("Duduvu Revide Vodi"));
  EXPECT_FALSE(last.contains("Previous"));
}

TEST_F(Transfers, GoAtOnceSendsTheDirectoryWithTheSearchSpecification) {
  recorder_in("WORK");
  Result r = run("Alt+V s Alt+G");
  EXPECT_EQ(transfer(), "[SEND]\r\nC:\\WORK\\*.*\r\n");
  EXPECT_EQ(args(), tel() + "\n-SHOW\n");
  EXPECT_EQ(r.first_with("┌──  Send"), nullptr);  // no " Send" box
  EXPECT_TRUE(r.last().contains("Duduvu Revide Vodi"));
}

TEST_F(Transfers, GetWritesTheFixedFileWithoutADialog) {
  recorder_in("WORK");
  Result r = run("Alt+V g");
  EXPECT_EQ(transfer(), "[RECEIVE]\r\nFILE(s)\r\n");
  EXPECT_EQ(args(), tel() + "\n-SHOW\n");
  EXPECT_EQ(r.first_with("Select File"), nullptr);
}

TEST_F(Transfers, TransferProgramFoundOnPathOnly) {
  recorder_in("BIN");
  d.mkdir("EMPTY");
  Machine m;
  m.path = d.host("BIN") + ":/usr/bin:/bin";
  Result r = run("Alt+V e \"C:\\\\WORK\\\\X.TXT\" Enter Alt+G", m, "EMPTY");
  EXPECT_NE(r.out.find("Program: C:\\BIN\\ZEZUDA.EXE\n"), std::string::npos) << r.out;
  EXPECT_EQ(args("BIN"), tel() + "\n-DC:\\WORK\\\n-SHOW\n");
  EXPECT_EQ(transfer("BIN"), "[ERASE]\r\nC:\\WORK\\X.TXT\r\n");
}

TEST_F(Transfers, ABlankInADirectoryStaysInsideOneArgument) {
  recorder_in("BIN");
  d.write("MY WORK/X.TXT", "x");
  Machine m;
  m.path = d.host("BIN") + ":/usr/bin:/bin";
  Result r = run("Alt+V e \"X.TXT\" Enter Alt+G", m, "MY WORK");
  EXPECT_NE(r.out.find("Parameters: @C:\\MENU\\TRANSFER.TEL -DC:\\MY WORK\\ -SHOW \n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(args("BIN"), tel() + "\n-DC:\\MY WORK\\\n-SHOW\n");
  EXPECT_EQ(transfer("BIN"), "[ERASE]\r\nC:\\MY WORK\\X.TXT\r\n");
}

TEST_F(Transfers, CopyDestinationCountsOnlyWhenChosenWithGo) {
  recorder_in("WORK");
  // The directory list holds [OUT] and [WORK] after the drive's root entries; Enter moves
  // into the one selected.
  const std::string pick = "Alt+V p \"A.TXT\" Enter Alt+G Alt+D Home Down Enter ";
  Result r = run(pick + "Alt+G");
  EXPECT_EQ(args(), tel() + "\n-DC:\\OUT\\\n-SHOW\n") << r.out;
  EXPECT_EQ(transfer(), "[COPY]\r\nC:\\WORK\\A.TXT\r\n");
  EXPECT_NE(r.first_with(" Please use Alt-D then choose a destination directory. "), nullptr);

  // A directory only selected, not entered, counts as chosen too.
  fs::remove(d.host("WORK/args.txt"));
  r = run("Alt+V p \"A.TXT\" Enter Alt+G Alt+D Home Down Alt+G");
  EXPECT_EQ(args(), tel() + "\n-DC:\\OUT\\\n-SHOW\n") << r.out;

  fs::remove(d.host("WORK/args.txt"));
  r = run(pick + "\"X\" Enter");  // a name confirmed with OK: nothing starts
  EXPECT_FALSE(d.exists("WORK/args.txt"));
  EXPECT_EQ(r.out.find("Program:"), std::string::npos);
}

TEST_F(Transfers, RejectedNameStillAdvancesTheCount) {
  recorder_in("WORK");
  Result r = run("Alt+V s \"A.TXT\" Enter \"NONE.TXT\" Enter Snap Enter \"B.TXT\" Enter Snap Esc");
  EXPECT_NE(r.first_with("Unable to find  NONE.TXT"), nullptr);
  EXPECT_EQ(r.beeps(), 2);
  EXPECT_NE(r.first_with("Previous #3"), nullptr);
  EXPECT_EQ(r.first_with("Previous #2"), nullptr);
  // Cancelled: the file keeps what was accepted, and nothing starts.
  EXPECT_EQ(d.read("MENU/TRANSFER.TEL"), "[SEND]\r\nC:\\WORK\\A.TXT\r\nC:\\WORK\\B.TXT\r\n");
  EXPECT_FALSE(d.exists("WORK/args.txt"));
}

TEST_F(Transfers, MissingProgramsEndTheProgramWith99) {
  struct Case {
    const char* keys;
    const char* text;
  } cases[] = {
      {"Alt+V g Snap Enter", "ZEZUDA.EXE is missing.  Put it somewhere on your path."},
      {"Alt+V h Snap Enter", " The Hangup file is missing.  Put it somewhere on your path. "},
  };
  for (const Case& c : cases) {
    Result r = run(c.keys);
    EXPECT_EQ(r.status, 99) << c.keys << r.err;
    EXPECT_NE(r.first_with(c.text), nullptr) << c.keys;
    EXPECT_EQ(r.out.find("Program:"), std::string::npos) << c.keys;
  }
}

TEST_F(Transfers, AProgramThatCannotStartIsNamedAndTheMenuGoesOn) {
  d.write("WORK/ZEZUDA.EXE", "not a program");
  Result r = run("Alt+V g");
  EXPECT_EQ(r.status, 125) << r.err;
  EXPECT_NE(r.out.find("Parameters: @C:\\MENU\\TRANSFER.TEL -SHOW \nUnable to start C:\\WORK\\ZEZUDA.EXE\n\nDone.\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.last().contains("Duduvu Revide Vodi"));
}

TEST_F(Transfers, HangUpRunsTheBatchFileWithFifteenBlanksAndNoDone) {
  d.write("WORK/ZIZIRE.BAT", "@ECHO OFF\r\nECHO hanging up [%1]\r\n");
  Result r = run("Alt+V h");
  EXPECT_EQ(r.status, 125) << r.err;
  EXPECT_NE(r.out.find("\nProgram: C:\\WORK\\ZIZIRE.BAT\nParameters:                \nhanging up []"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Done."), std::string::npos);
  EXPECT_TRUE(r.last().contains("Duduvu Revide Vodi"));
}

TEST_F(Transfers, OverlongCommandLineStartsNothing) {
  recorder_in("WORK");
  // Erase passes the directory: eleven levels of eight letters make the tail too long.
  std::string rel = "WORK";
  for (int i = 0; i < 11; ++i) rel += "/DIRECTRY";
  d.write(rel + "/X.TXT", "x");
  Machine m;
  m.path = d.host("WORK") + ":/usr/bin:/bin";
  Result r = run("Alt+V e \"X.TXT\" Enter Alt+G Snap Enter", m, rel);
  EXPECT_NE(r.first_with("The command line for ZEZUDA.EXE is longer than 126 characters."),
            nullptr);
  EXPECT_FALSE(d.exists("WORK/args.txt"));
}

TEST_F(Transfers, TransferFileThatCannotBeCreated) {
  d.mkdir("MENU/TRANSFER.TEL");  // a directory stands in the way
  Result r = run("Alt+V g Snap Enter");
  EXPECT_NE(r.first_with("Unable to open C:\\MENU\\TRANSFER.TEL"), nullptr);
  EXPECT_EQ(r.first_with("ZEZUDA.EXE is missing"), nullptr);
}

// The real stand-ins: ZEZUDA.EXE copies, moves and erases on the drive.
TEST_F(Transfers, RealStandInCopiesMovesAndErases) {
  fs::copy_file(qtest::built_program("zezuda"), d.host("WORK/ZEZUDA.EXE"));
  const std::string to_out = "Alt+D Home Down Enter Alt+G";
  Result r = run("Alt+V p \"A.TXT\" Enter Alt+G " + to_out);
  EXPECT_EQ(d.read("OUT/A.TXT"), "a\r\n") << r.out << r.err;
  EXPECT_NE(r.out.find("Copying C:\\WORK\\A.TXT to C:\\OUT\\A.TXT"), std::string::npos) << r.out;

  r = run("Alt+V m \"B.TXT\" Enter Alt+G " + to_out);
  EXPECT_EQ(d.read("OUT/B.TXT"), "b\r\n") << r.out << r.err;
  EXPECT_FALSE(d.exists("WORK/B.TXT"));

  r = run("Alt+V e \"X.TXT\" Enter Alt+G");
  EXPECT_FALSE(d.exists("WORK/X.TXT")) << r.out << r.err;
  EXPECT_TRUE(d.exists("WORK/A.TXT"));

  // The hang-up file runs the stand-in, which finds no serial device behind COM1.
  fs::copy_file(std::string(QUENDAL_SOURCE) + "/tools/zezuda/ZIZIRE.BAT", d.host("WORK/ZIZIRE.BAT"));
  Machine m;
  m.devices = "COM1 = /nonexistent/tty\n";
  r = run("Alt+V h", m);
  EXPECT_NE(r.out.find("Parameters:                \nThere is no line to hang up: COM1 (/nonexistent/tty)"),
            std::string::npos)
      << r.out << r.err;
}

// The machine's COM1 on one end of a pseudo-terminal, and the far side's sz or rz,
// started by socat in `far_dir`, on the other. The far side talks over a socket pair,
// as a terminal program's ZMODEM does over its pipes.
class SerialPeer {
 public:
  SerialPeer(const std::string& dir, const std::string& far_dir, const std::string& command)
      : line_(dir + "/com1") {
    int err[2];
    if (::pipe(err) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(err[1], 2);
      ::close(err[0]);
      std::string far = "SYSTEM:cd " + far_dir + " && exec " + command + " 2>/dev/null";
      ::execlp("socat", "socat", "-d", "-d", ("pty,raw,echo=0,link=" + line_).c_str(),
               far.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(err[1]);
    // socat says when the pty is made and it carries data.
    FILE* log = ::fdopen(err[0], "r");
    char text[512];
    while (log && std::fgets(text, sizeof text, log))
      if (std::strstr(text, "starting data transfer loop")) {
        ready_ = true;
        break;
      }
    if (log) std::fclose(log);
  }
  ~SerialPeer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }
  const std::string& line() const { return line_; }

 private:
  std::string line_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

bool WaitForFile(const std::string& path) {
  return qtest::TmuxPane::wait_for([&] { return !qtest::read_file(path).empty(); });
}

bool have(const char* program) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
    if (::access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Every byte value, ZMODEM's own control characters among them.
std::string all_bytes() {
  std::string bytes;
  for (int round = 0; round < 64; ++round)
    for (int b = 0; b < 256; ++b) bytes += char((b * 7 + round) & 0xFF);
  return bytes;
}

TEST_F(Transfers, SendAndReceiveByZmodemOverAPseudoTerminalPair) {
  if (!have("socat") || !have("sz") || !have("rz")) GTEST_SKIP() << "socat and lrzsz are needed";
  fs::copy_file(qtest::built_program("zezuda"), d.host("WORK/ZEZUDA.EXE"));
  const std::string bytes = all_bytes();
  d.write("WORK/DATA.BIN", bytes);
  d.mkdir("FAR");
  const std::string far = d.host("FAR");
  {
    SerialPeer peer(d.dir, far, "rz -b");
    ASSERT_TRUE(peer.ready());
    Machine m;
    m.devices = "COM1 = " + peer.line() + "\n";
    Result r = run("Alt+V s \"DATA.BIN\" Enter Alt+G", m);
    // The receiver has written the file whole once the sender is done.
    EXPECT_EQ(d.read("FAR/DATA.BIN"), bytes) << r.out << r.err;
    EXPECT_NE(r.out.find("Done."), std::string::npos);
  }
  {
    d.write("FAR/BACK.BIN", bytes.substr(1000));
    SerialPeer peer(d.dir, far, "sz -b BACK.BIN");
    ASSERT_TRUE(peer.ready());
    Machine m;
    m.devices = "COM1 = " + peer.line() + "\n";
    Result r = run("Alt+V g", m);
    EXPECT_EQ(d.read("WORK/BACK.BIN"), bytes.substr(1000)) << r.out << r.err;
    EXPECT_NE(r.out.find("Done."), std::string::npos);
  }
}

// In a real terminal the child gets the terminal as the shell had it, with the menu's
// lines around its own output, and the menu comes back whole afterwards.
TEST(TransferInATerminal, TheChildHasTheTerminalAndTheMenuComesBack) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  qtest::TmuxPane pane;
  Drive d;
  d.mkdir("WORK");
  d.write("WORK/A.TXT", "a");
  const std::string work = d.host("WORK");
  // Shows the terminal's modes to the test and waits for its word to end.
  d.write("WORK/ZEZUDA.EXE",
          "#!/bin/sh\necho child speaking\nstty -a > '" + work + "/child.txt'\n"
          "while [ ! -f '" + work + "/go' ]; do sleep 0.05; done\n");
  fs::permissions(d.host("WORK/ZEZUDA.EXE"), fs::perms::owner_all, fs::perm_options::add);
  qtest::write_file(d.machine_file(), "[machine]\nclock = virtual\ndisplay = terminal\n"
                                      "[drives]\nC = " + d.root + "\ncurrent = C\n");
  ASSERT_TRUE(pane.start("cd '" + work + "'\nstty -a > before.txt\nQUENDAL_MACHINE='" +
                         d.machine_file() + "' LC_ALL=C.UTF-8 COMSPEC=/bin/true '" +
                         d.host("MENU/CORVANDA") + "'\necho $? > status.txt\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text("Duduvu Revide Vodi")) << pane.capture();
  pane.keys("M-v");
  ASSERT_TRUE(pane.wait_for_text("Get file(s)")) << pane.capture();
  pane.keys("g");
  ASSERT_TRUE(pane.wait_for_text("child speaking")) << pane.capture();
  std::string shown = pane.capture();
  EXPECT_NE(shown.find("Program: C:\\WORK\\ZEZUDA.EXE\nParameters: @C:\\MENU\\TRANSFER.TEL -SHOW"),
            std::string::npos)
      << shown;
  EXPECT_EQ(pane.format("#{alternate_on} #{mouse_any_flag}"), "0 0");
  ASSERT_TRUE(WaitForFile(work + "/child.txt"));
  EXPECT_EQ(qtest::read_file(work + "/child.txt"), qtest::read_file(work + "/before.txt"));

  qtest::write_file(work + "/go", "");
  ASSERT_TRUE(qtest::TmuxPane::wait_for([&] { return pane.format("#{alternate_on}") == "1"; }));
  ASSERT_TRUE(pane.wait_for_text("Vuviverov")) << pane.capture();
  EXPECT_EQ(pane.capture().find("child speaking"), std::string::npos);
  pane.keys("M-x");
  ASSERT_TRUE(pane.wait_for_text("Quit to DOS?")) << pane.capture();
  pane.keys("y");
  ASSERT_TRUE(WaitForFile(work + "/status.txt")) << pane.capture();
  EXPECT_EQ(qtest::read_file(work + "/status.txt"), "0\n");
  // Back on the normal screen: the child's part of it, closed by "Done.".
  shown = pane.capture();
  EXPECT_NE(shown.find("child speaking\n\nDone."), std::string::npos) << shown;
  EXPECT_FALSE(d.exists("MENU/TRANSFER.TEL"));  // the end of the session removes it
}

// Resident mode, in-process: the numbered names and the queue in VODIVID.BAT.
class ResidentRules : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::MachineConfig config = pc::default_machine();
    config.drives = {{'C', d.root}};
    config.current_drive = 'C';
    d.mkdir("MENU");
    dos::init(config, d.host("MENU/CORVANDA"));
    corvanda::ResetTransferFiles();
    corvanda::SetHomeDirectory("C:\\MENU\\CORVANDA");
  }
  void TearDown() override {
    corvanda::ResetTransferFiles();
    pc::reset();
  }
  qtest::TempDrive d;
};

TEST_F(ResidentRules, FreeNamesAreTakenInTurn) {
  using corvanda::TakeFreeTransferFileName;
  using corvanda::TransferFiles;
  d.write("MENU/TRANSFER.TEL", "");
  d.write("MENU/TRANS1.TEL", "");
  ASSERT_TRUE(TakeFreeTransferFileName());
  EXPECT_EQ(TransferFiles().TransferFilePath, "C:\\MENU\\TRANS2.TEL");
  d.write("MENU/TRANS2.TEL", "");
  ASSERT_TRUE(TakeFreeTransferFileName());  // TRANS2 first, then 1, 2 and 3
  EXPECT_EQ(TransferFiles().TransferFileName, "TRANS3.TEL");
  for (int n = 3; n <= 999; ++n) d.write("MENU/TRANS" + std::to_string(n) + ".TEL", "");
  EXPECT_FALSE(TakeFreeTransferFileName());
}

// A pop-up starts nothing: a request is queued behind its notice, Hangup is refused.
TEST_F(ResidentRules, RequestsAreQueuedAndHangupIsRefused) {
  tk::TestHost host;
  ASSERT_TRUE(tk::init_message_system(host));
  tk::set_box_dialogs({&corvanda::MsgBoxDialog, nullptr, nullptr, nullptr});
  d.write("MENU/ZEZUDA.EXE", kRecorder);  // found in the current directory, never run
  ASSERT_EQ(dos::change_directory("C:\\MENU"), dos::kOk);
  corvanda::ResidentMode = 1;
  corvanda::TransferRequests().GatherParameters = "@C:\\MENU\\TRANS1.TEL -SHOW";
  corvanda::TransferDialog().GoFlag = true;
  corvanda::CarryOutRequest(nullptr);
  EXPECT_EQ(d.read("MENU/VODIVID.BAT"), "C:\\MENU\\ZEZUDA.EXE @C:\\MENU\\TRANS1.TEL -SHOW \r\n");
  EXPECT_FALSE(corvanda::TransferDialog().GoFlag);
  EXPECT_FALSE(d.exists("MENU/args.txt"));

  bool refused = false;
  host.on_idle = [&] {
    for (int row = 0; row < 25; ++row)
      if (host.row_text(row).find(" Unable to hangup while resident. ") != std::string::npos) refused = true;
    host.key(tk::key::kEnter);
  };
  corvanda::HangUp(nullptr);
  EXPECT_TRUE(refused);
  corvanda::ResidentMode = 0;
  tk::end_message_system();
}

TEST_F(ResidentRules, EachQueuedRequestAddsOneLine) {
  corvanda::AppendCatchupLine("C:\\UTIL\\ZEZUDA.EXE", "@C:\\MENU\\TRANS1.TEL -SHOW");
  corvanda::AppendCatchupLine("C:\\UTIL\\ZEZUDA.EXE", "@C:\\MENU\\TRANS2.TEL -DC:\\X\\ -SHOW");
  EXPECT_EQ(d.read("MENU/VODIVID.BAT"),
            "C:\\UTIL\\ZEZUDA.EXE @C:\\MENU\\TRANS1.TEL -SHOW \r\n"
            "C:\\UTIL\\ZEZUDA.EXE @C:\\MENU\\TRANS2.TEL -DC:\\X\\ -SHOW \r\n");
}

}  // namespace
}  // namespace corvanda_test
