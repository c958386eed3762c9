// The product as a user meets it: the demo started in a real terminal, the manual
// pages, the Debian package installed into a scratch root and its programs run there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/testing/run_program.h"
#include "platform/testing/temp_drive.h"
#include "platform/testing/tmux_pane.h"

namespace {

namespace fs = std::filesystem;
using qtest::read_file;

const std::string kBuild = fs::path(QUENDAL_BIN).parent_path().string();
const std::string kDemoRun = std::string(QUENDAL_SOURCE) + "/demo/run";
const char* const kManuals[] = {"corvanda", "wizard", "qdsetup", "glimpt", "uartid", "portinfo", "tsrhost"};

qtest::Run run(const std::string& program, const std::vector<std::string>& args,
               std::map<std::string, std::string> env = {}, const std::string& input = "",
               const std::string& cwd = "") {
  qtest::Command c;
  c.program = program;
  c.args = args;
  c.env = std::move(env);
  c.input = input;
  c.cwd = cwd;
  c.timeout_ms = 60000;
  return qtest::run_program(c);
}

// man renders the page without a warning, with the sections every page has.
void expect_manual_opens(const std::string& page, const std::string& name) {
  qtest::Run r = run("/usr/bin/man", {"--warnings", "-l", page}, {{"MANWIDTH", "80"}, {"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(r.status, 0) << page << r.err;
  EXPECT_EQ(r.err, "") << page;
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "ENVIRONMENT"})
    EXPECT_NE(r.out.find(std::string("\n") + section + "\n"), std::string::npos) << page << ": " << section;
  EXPECT_NE(r.out.find("\n       " + name), std::string::npos) << page << r.out;
}

TEST(Manuals, EveryProgramsPageOpens) {
  for (const char* name : kManuals)
    expect_manual_opens(std::string(QUENDAL_SOURCE) + "/man/" + name + ".1", name);
}

TEST(Manuals, HelpAndVersionWhereTheCommandLineHasRoom) {
  struct Case {
    const char* program;
    const char* arg;
    const char* begins;
  } cases[] = {
      {"uartid", "--help", "usage: uartid\n"},   {"uartid", "--version", "uartid (quendal) 1.0.0\n"},
      {"portinfo", "--help", "usage: portinfo\n"}, {"portinfo", "--version", "portinfo (quendal) 1.0.0\n"},
      {"tsrhost", "--help", "usage: tsrhost [--machine FILE]"},
  };
  for (const Case& c : cases) {
    qtest::Run r = run(qtest::built_program(c.program), {c.arg});
    EXPECT_EQ(r.status, 0) << c.program << " " << c.arg << r.err;
    EXPECT_EQ(r.out.rfind(c.begins, 0), 0u) << c.program << " " << c.arg << ": " << r.out;
  }
  // Anything more is the program's own command line again: uartid reads no arguments.
  qtest::Run r = run(qtest::built_program("uartid"), {"--help", "x"});
  EXPECT_NE(r.out.find("is a 16550A."), std::string::npos) << r.out;
}

// The demo drive without a terminal: laid out, then a clear refusal to start.
TEST(Demo, LaysOutTheDriveAndNeedsATerminal) {
  qtest::TempDrive t("demo");
  std::string drive = t.beside("drive");
  qtest::Run r = run(kDemoRun, {kBuild, drive});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("needs a terminal; the demo drive is at " + drive), std::string::npos) << r.err;
  for (const char* file : {"ZEZUDA.EXE", "ZIZIRE.BAT", "machine.ini", "DOCS/NOTES.TXT", "WIZARD/ZEDI.INI",
                           "WIZARD/FILES.RSP", "WIZARD/SEND.SCR", "QUENDAL/REZOZO.EXE", "QUENDAL/VOZAVI.EXE"})
    EXPECT_TRUE(fs::exists(drive + "/" + file)) << file;
  std::string machine = read_file(drive + "/machine.ini");
  EXPECT_TRUE(machine.find("\nLPT1 = printer.txt") != std::string::npos ||
              machine.find("\nLPT1 = | lp") != std::string::npos)
      << machine;

  // Laid out afresh: what a user left on it goes; a directory of other files is refused.
  qtest::write_file(drive + "/DOCS/SCRATCH.TXT", "x");
  run(kDemoRun, {kBuild, drive});
  EXPECT_FALSE(fs::exists(drive + "/DOCS/SCRATCH.TXT"));
  qtest::write_file(t.beside("mine/keep.txt"), "keep");
  r = run(kDemoRun, {kBuild, t.beside("mine")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("is not a demo drive"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(t.beside("mine/keep.txt")), "keep");
}

// The demo started in the pane by the shell line `command`, up to its prompt to start;
// its status once it ends goes to status.txt.
void start_demo(qtest::TmuxPane& pane, const std::string& command) {
  ASSERT_TRUE(pane.start("LC_ALL=C.UTF-8 " + command + "\necho ended $? > " + pane.dir() +
                         "/status.txt\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text("Press Enter to start.")) << pane.capture();
}

// The menu pops up over the shell on the hot key's chord and goes again on Alt+X.
void pop_up_menu_and_quit(qtest::TmuxPane& pane) {
  pane.keys("C-]");
  pane.keys("-");
  ASSERT_TRUE(pane.wait_for_text("Duduvu Revide Vodi   Version 1.02")) << pane.capture();
  pane.keys("M-x");
  ASSERT_TRUE(pane.wait_for_text("Quit to DOS?")) << pane.capture();
  pane.keys("y");
  ASSERT_TRUE(qtest::TmuxPane::wait_for([&] { return pane.capture().find("Version 1.02") == std::string::npos; }))
      << pane.capture();
}

// exit in the demo's shell ends the demo, with status 0.
void exit_demo(qtest::TmuxPane& pane) {
  pane.type("exit");
  pane.keys("Enter");
  ASSERT_TRUE(qtest::TmuxPane::wait_for([&] { return !read_file(pane.dir() + "/status.txt").empty(); }))
      << pane.capture();
  EXPECT_EQ(read_file(pane.dir() + "/status.txt"), "ended 0\n");
}

// From the start of the demo to its end, in a real terminal: the menu pops up over the
// shell on the hot key's chord and goes again; the programs run in the shell.
TEST(Demo, FromStartToLeavingItInATerminal) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  qtest::TmuxPane pane(80, 26);
  std::string drive = pane.dir() + "/drive";
  ASSERT_NO_FATAL_FAILURE(start_demo(pane, kDemoRun + " " + kBuild + " " + drive));
  EXPECT_NE(pane.capture().find("Ctrl+] then -"), std::string::npos);
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("is resident")) << pane.capture();
  ASSERT_TRUE(pane.wait_for_text("quendal demo")) << pane.capture();

  ASSERT_NO_FATAL_FAILURE(pop_up_menu_and_quit(pane));

  pane.type("cd WIZARD && wizard; cd .. && uartid");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("send LETTER.TXT")) << pane.capture();
  ASSERT_TRUE(pane.wait_for_text("is a 16550A.")) << pane.capture();

  // glimpt goes resident beside the menu; its chord captures two cells of the top row.
  pane.type("glimpt -PLAIN");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("Glimpt 1.00 is now available.")) << pane.capture();
  ASSERT_TRUE(pane.wait_for_text("glimpt (process")) << pane.capture();
  pane.keys("C-]");
  pane.keys(".");
  ASSERT_TRUE(pane.wait_for_cursor(0, 0)) << pane.capture();
  pane.keys("F2");
  pane.keys("Right");
  ASSERT_TRUE(pane.wait_for_cursor(1, 0)) << pane.capture();
  pane.keys("Enter");
  ASSERT_TRUE(qtest::TmuxPane::wait_for([&] { return read_file(drive + "/SCREEN.000").size() == 4; }))
      << pane.capture();

  pane.type("cd QUENDAL && qdsetup");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("Simplified Setup")) << pane.capture();
  pane.keys("q");
  ASSERT_TRUE(pane.wait_for_text("QUENDAL$")) << pane.capture();
  ASSERT_NO_FATAL_FAILURE(exit_demo(pane));
}

// A program in a directory its user cannot write keeps its own files per user: the
// options saved from the menu land there. Run as nobody when the tests run as root,
// who could write anywhere.
TEST(InstalledUse, MenuInAnUnwritableDirectorySavesItsOptionsPerUser) {
  qtest::TempDrive t("unwritable");
  ::chmod(t.dir.c_str(), 0755);
  fs::create_directories(t.beside("home"));
  ::chmod(t.beside("home").c_str(), 0777);
  fs::create_directories(t.beside("opt"));
  fs::copy_file(qtest::built_program("corvanda"), t.beside("opt/corvanda"));
  ::chmod(t.beside("opt").c_str(), 0555);
  qtest::write_file(t.machine_file(), "[machine]\nclock = virtual\ndisplay = headless\n");
  qtest::write_file(t.key_script(), "Alt+O s Alt+F4\n");

  qtest::Command c;
  c.program = t.beside("opt/corvanda");
  if (::geteuid() == 0) {
    c.args = {"--reuid=65534", "--regid=65534", "--clear-groups", c.program};
    c.program = "/usr/bin/setpriv";
  }
  c.cwd = t.beside("home");
  c.env = {{"HOME", t.beside("home")}, {"QUENDAL_MACHINE", t.machine_file()}, {"QUENDAL_KEYS", t.key_script()}};
  qtest::Run r = qtest::run_program(c);
  ::chmod(t.beside("opt").c_str(), 0755);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(t.beside("home/.local/share/quendal/corvanda/Corvanda.cfg")).size(), 227u) << r.err;
  EXPECT_FALSE(fs::exists(t.beside("opt/Corvanda.cfg")));
}

// The .deb made from this build, unpacked into a scratch root: its files, its
// dependencies, and every program run from there as installed.
class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new qtest::TempDrive("package");
    qtest::Run r = run("/usr/bin/cpack", {"--config", kBuild + "/CPackConfig.cmake", "-B", scratch_->beside("out")});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const auto& e : fs::directory_iterator(scratch_->beside("out")))
      if (e.path().extension() == ".deb") deb_ = e.path().string();
    ASSERT_FALSE(deb_.empty()) << r.out;
    r = run("/usr/bin/dpkg-deb", {"-x", deb_, scratch_->beside("root")});
    ASSERT_EQ(r.status, 0) << r.err;
    qtest::write_file(scratch_->machine_file(), "[machine]\nclock = virtual\ndisplay = headless\n");
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(deb_.empty()); }
  static std::string root(const std::string& rel) { return scratch_->beside("root/usr/" + rel); }
  // The environment of an installed run: its own data home, the built-in PC on a
  // virtual clock.
  static std::map<std::string, std::string> env() {
    return {{"XDG_DATA_HOME", scratch_->beside("data")}, {"TERM", "dumb"},
            {"QUENDAL_MACHINE", scratch_->machine_file()}};
  }

  static qtest::TempDrive* scratch_;
  static std::string deb_;
};
qtest::TempDrive* Package::scratch_ = nullptr;
std::string Package::deb_;

TEST_F(Package, HoldsTheProgramsManualsAndShippedFiles) {
  for (const char* name : kManuals) {
    struct stat st;
    ASSERT_EQ(::stat(root(std::string("bin/") + name).c_str(), &st), 0) << name;
    EXPECT_TRUE(st.st_mode & S_IXOTH) << name;
    expect_manual_opens(root(std::string("share/man/man1/") + name + ".1"), name);
  }
  for (const char* file : {"share/quendal/corvanda/Corvanda.hlp", "share/quendal/tools/zezuda",
                           "share/quendal/tools/progfiles", "share/quendal/tools/helpc",
                           "share/quendal/tools/ZIZIRE.BAT", "share/quendal/demo/run",
                           "share/quendal/demo/machine.ini", "share/quendal/demo/drive/WIZARD/ZEDI.INI"})
    EXPECT_TRUE(fs::exists(root(file))) << file;
  qtest::Run r = run("/usr/bin/dpkg-deb", {"-f", deb_, "Package", "Depends"});
  EXPECT_NE(r.out.find("Package: quendal\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("libvterm0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("libtinfo6"), std::string::npos) << r.out;
}

TEST_F(Package, MenuKeepsItsFilesInThePerUserDirectory) {
  std::string keys = scratch_->beside("keys.txt");
  qtest::write_file(keys, "Alt+H Enter Snap Esc Alt+O s Alt+F4\n");
  std::map<std::string, std::string> e = env();
  e["QUENDAL_KEYS"] = keys;
  e["QUENDAL_SCREEN_LOG"] = scratch_->beside("screen.log");
  qtest::Run r = run(root("bin/corvanda"), {}, e, "", scratch_->dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string own = scratch_->beside("data/quendal/corvanda/");
  EXPECT_EQ(read_file(own + "Corvanda.hlp"), read_file(root("share/quendal/corvanda/Corvanda.hlp")));
  EXPECT_EQ(read_file(own + "Corvanda.cfg").size(), 227u);
  EXPECT_FALSE(fs::exists(root("bin/Corvanda.cfg")));
  // The help came from the laid-out database.
  EXPECT_NE(read_file(scratch_->beside("screen.log")).find("Help for help"), std::string::npos);
}

// The installed demo in a real terminal: the installed session host, with the installed
// menu resident in it, laid out in the per-user data directory.
TEST_F(Package, InstalledDemoInATerminal) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  qtest::TmuxPane pane(80, 26);
  std::string data = pane.dir() + "/data";
  ASSERT_NO_FATAL_FAILURE(start_demo(pane, "XDG_DATA_HOME=" + data + " " + root("share/quendal/demo/run")));
  EXPECT_NE(pane.capture().find("Drive C: is " + data + "/quendal/demo"), std::string::npos) << pane.capture();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("is resident")) << pane.capture();
  ASSERT_NO_FATAL_FAILURE(pop_up_menu_and_quit(pane));
  ASSERT_NO_FATAL_FAILURE(exit_demo(pane));
  EXPECT_TRUE(fs::exists(data + "/quendal/demo/ZEZUDA.EXE"));
  EXPECT_TRUE(fs::exists(data + "/quendal/corvanda/Corvanda.hlp"));
}

TEST_F(Package, EveryProgramRunsFromIt) {
  qtest::Run r = run(root("bin/uartid"), {}, env());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("UART at port 0x3f8 is a 16550A."), std::string::npos) << r.out;

  r = run(root("bin/portinfo"), {}, env());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Your system reports the following information"), std::string::npos) << r.out;

  r = run(root("bin/wizard"), {"-H"}, env());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Usage is: '"), std::string::npos) << r.out;

  // Headless, the machine itself keeps it resident; the run ends with the key script.
  r = run(root("bin/glimpt"), {"-PLAIN"}, env());
  EXPECT_NE(r.out.find("Glimpt 1.00 is now available."), std::string::npos) << r.out << r.err;

  r = run(root("bin/tsrhost"), {"--version"}, env());
  EXPECT_EQ(r.status, 0) << r.err;

  // The installed demo lays its drive out from share/quendal, with the shipped tools.
  std::string drive = scratch_->beside("demo");
  r = run(root("share/quendal/demo/run"), {drive}, env());
  EXPECT_EQ(r.status, 1) << r.err;
  for (const char* file : {"ZEZUDA.EXE", "ZIZIRE.BAT", "machine.ini", "WIZARD/ZEDI.INI", "QUENDAL/REZOZO.EXE"})
    EXPECT_TRUE(fs::exists(drive + "/" + file)) << file;

  // The setup on program files made by the shipped generator; its input ends at once.
  std::string files = scratch_->beside("files");
  fs::create_directories(files);
  r = run(root("share/quendal/tools/progfiles"), {files}, env());
  ASSERT_EQ(r.status, 0) << r.err;
  r = run(root("bin/qdsetup"), {}, env(), "", files);
  EXPECT_NE(r.out.find("Simplified Setup"), std::string::npos) << r.out << r.err;
}

}  // namespace
