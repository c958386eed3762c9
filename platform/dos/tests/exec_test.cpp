#include <csignal>

#include "platform/dos/tests/dos_fixture.h"
#include "platform/pc/bios.h"
#include "platform/pc/machine.h"

namespace {

class ExecTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    mkdir("Work");
    write_file("Work/Notes.txt", "n");
    // Prints its arguments, one per line, into args.out.
    write_script("bin/showargs", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT\"\n");
    write_script("bin/RET3", "exit 3\n");
    write_script("bin/selfkill", "kill -TERM $$\n");
    ::setenv("OUT", host("args.out").c_str(), 1);
  }
  uint16_t run(const std::string& program, const std::string& tail,
               dos::Error expect = dos::kOk) {
    uint16_t value = 0xFFFF;
    EXPECT_EQ(dos::exec(program, tail, value), expect) << program << " " << tail;
    return value;
  }
};

TEST_F(ExecTest, ExitValues) {
  EXPECT_EQ(run("C:\\BIN\\RET3", ""), 3);
  EXPECT_EQ(run("c:\\bin\\ret3.exe", ""), 3);  // a host program keeps no DOS extension
  EXPECT_EQ(run("C:\\BIN\\SELFKILL", ""), 0x0100);
  write_script("bin/big", "exit 300\n");
  EXPECT_EQ(run("C:\\BIN\\BIG", ""), 300 & 0xFF);
}

TEST_F(ExecTest, ProgramsThatCannotStart) {
  write_file("bin/plain.exe", "not a program");
  write_file("bin/garbage.exe", std::string("\x7F" "ELF\x01\x02garbage", 13));
  ::chmod(host("bin/garbage.exe").c_str(), 0755);
  run("C:\\BIN\\NONE.EXE", "", dos::kFileNotFound);
  run("C:\\NODIR\\NONE.EXE", "", dos::kPathNotFound);
  run("Q:\\X.EXE", "", dos::kInvalidDrive);
  run("C:\\BIN\\PLAIN.EXE", "", dos::kAccessDenied);
  run("C:\\BIN", "", dos::kAccessDenied);
  run("C:\\BIN\\GARBAGE.EXE", "", dos::kInvalidFormat);
}

TEST_F(ExecTest, TailBecomesAnArgumentVector) {
  run("C:\\BIN\\SHOWARGS",
      " one \"two  words\"\tC:\\WORK\\NOTES.TXT @c:\\work\\new.tel /O=C:\\WORK $(id) ;x");
  EXPECT_EQ(read_file("args.out"), "one\ntwo  words\n" + host("Work/Notes.txt") + "\n@" +
                                       host("Work/new.tel") + "\n/O=" + host("Work") +
                                       "\n$(id)\n;x\n");
  run("C:\\BIN\\SHOWARGS", "Q:\\UNMAPPED http://x /C:3 C:");
  EXPECT_EQ(read_file("args.out"), "Q:\\UNMAPPED\nhttp://x\n/C:3\n" + root_ + "\n");
}

TEST_F(ExecTest, InterpreterLinesRunThroughTheShell) {
  ASSERT_EQ(dos::change_directory("C:\\WORK"), dos::kOk);
  ::setenv("PATH", (host("bin") + ":/usr/bin:/bin").c_str(), 1);
  // The first word is found along PATH, with the DOS extensions tried.
  EXPECT_EQ(run("COMMAND.COM", "/C ret3"), 3);
  EXPECT_EQ(run("C:\\COMMAND.COM", "/c RET3.EXE"), 3);
  EXPECT_EQ(run("COMMAND.COM", "/C selfkill"), 0x0100);
  // Redirection and pipes keep their meaning; NUL is the null device.
  EXPECT_EQ(run("COMMAND.COM", "/C ECHO hello there> C:\\WORK\\OUT.TXT"), 0);
  EXPECT_EQ(read_file("Work/OUT.TXT"), "hello there\r\n");
  write_script("bin/catout", "cat > \"$OUT\"\n");
  EXPECT_EQ(run("COMMAND.COM", "/C type c:\\work\\notes.txt|catout"), 0);
  EXPECT_EQ(read_file("args.out"), "n");
  EXPECT_EQ(run("COMMAND.COM", "/C showargs C:\\WORK\\NOTES.TXT > NUL"), 0);
  EXPECT_EQ(read_file("args.out"), host("Work/Notes.txt") + "\n");
  EXPECT_FALSE(exists("Work/NUL"));
  // Nothing else in the line is shell syntax.
  EXPECT_EQ(run("COMMAND.COM", "/C showargs $(touch pwned) `touch pwned2`;touch pwned3"), 0);
  EXPECT_EQ(read_file("args.out"), "$(touch\npwned)\n`touch\npwned2`;touch\npwned3\n");
  EXPECT_FALSE(exists("Work/pwned"));
  EXPECT_FALSE(exists("Work/pwned2"));
  EXPECT_FALSE(exists("Work/pwned3"));
}

// Redirection to a device name goes to the machine's device, never to a file of that name.
TEST_F(ExecTest, InterpreterRedirectionToDevices) {
  config_.devices["LPT1"] = host("printer.out");
  config_.devices["COM2"] = "| cat > " + host("piped.out");
  boot();
  ASSERT_EQ(dos::change_directory("C:\\WORK"), dos::kOk);
  EXPECT_EQ(run("COMMAND.COM", "/C ECHO one> PRN"), 0);
  EXPECT_EQ(run("COMMAND.COM", "/C ECHO two >lpt1:"), 0);
  EXPECT_EQ(read_file("printer.out"), "one\r\ntwo \r\n");  // appended, as printing does
  EXPECT_EQ(run("COMMAND.COM", "/C ECHO page> COM2"), 0);
  EXPECT_EQ(read_file("piped.out"), "page\r\n");
  EXPECT_NE(run("COMMAND.COM", "/C ECHO lost> COM3"), 0);  // nothing behind it
  for (const char* name : {"PRN", "lpt1:", "COM2", "COM3"})
    EXPECT_FALSE(exists(std::string("Work/") + name)) << name;
}

TEST_F(ExecTest, ComspecNamesTheInterpreter) {
  write_script("bin/mysh", "exit 9\n");
  ::setenv("SHELL", host("bin/mysh").c_str(), 1);
  ::unsetenv("COMSPEC");
  auto comspec = dos::getenv("COMSPEC");
  ASSERT_EQ(comspec, "C:\\BIN\\MYSH");
  // With "/C" the line runs through /bin/sh; without it, the user's shell itself.
  EXPECT_EQ(run(*comspec, "/C C:\\BIN\\RET3"), 3);
  EXPECT_EQ(run(*comspec, ""), 9);
  // A shell on no drive goes by the interpreter's DOS name, and that name starts it.
  ::setenv("SHELL", "/bin/false", 1);
  comspec = dos::getenv("COMSPEC");
  ASSERT_EQ(comspec, "C:\\COMMAND.COM");
  EXPECT_EQ(run(*comspec, ""), 1);
}

TEST_F(ExecTest, BatchFiles) {
  write_file("Work/RUN.BAT",
             "@ECHO OFF\r\nREM a comment\r\n:label\r\nshowargs %1 \"%2\" C:\\WORK\r\n"
             "ECHO done > C:\\WORK\\ECHO.TXT\r\nCALL ret3\r\n\x1A" "garbage\r\n");
  ASSERT_EQ(dos::change_directory("C:\\WORK"), dos::kOk);
  ::setenv("PATH", (host("bin") + ":/usr/bin:/bin").c_str(), 1);
  EXPECT_EQ(run("C:\\WORK\\RUN.BAT", "first C:\\WORK\\NOTES.TXT"), 3);
  EXPECT_EQ(read_file("args.out"), "first\n" + host("Work/Notes.txt") + "\n" + host("Work") + "\n");
  EXPECT_EQ(read_file("Work/ECHO.TXT"), "done \r\n");  // the blank before > is text
  // Through the interpreter, found as RUN.BAT from the word RUN.
  EXPECT_EQ(run("COMMAND.COM", "/C run x$(id)"), 3);
  EXPECT_EQ(read_file("args.out"), "x$(id)\n\n" + host("Work") + "\n");
}

TEST_F(ExecTest, BatchFileCallingItselfFailsInsteadOfCrashing) {
  write_file("Work/LOOP.BAT", "CALL C:\\WORK\\LOOP.BAT\r\n");
  uint16_t value = run("C:\\WORK\\LOOP.BAT", "");
  EXPECT_EQ(value, 1);
}

TEST_F(ExecTest, ChildrenGetHostFormsAndNoKeyboard) {
  ::setenv("QUENDAL_MACHINE", "/some/machine.ini", 1);
  ::setenv("QUENDAL_KEYS", "/some/keys.txt", 1);
  ::setenv("QUENDAL_SCREEN_LOG", "/some/screen.log", 1);
  ::setenv("PATH", (host("bin") + ":/usr/bin:/bin").c_str(), 1);
  write_script("bin/env", "printf '%s|%s|%s|%s\\n' \"$QUENDAL_MACHINE\" \"${QUENDAL_KEYS-unset}\" "
                          "\"${QUENDAL_SCREEN_LOG-unset}\" \"$PATH\" > \"$OUT\"\n");
  run("C:\\BIN\\ENV", "");
  EXPECT_EQ(read_file("args.out"),
            "/some/machine.ini|||" + host("bin") + ":/usr/bin:/bin\n");
}

TEST_F(ExecTest, ParentIgnoresInterruptWhileChildRuns) {
  write_script("bin/intparent", "kill -INT $PPID\nkill -QUIT $PPID\nexit 4\n");
  EXPECT_EQ(run("C:\\BIN\\INTPARENT", ""), 4);
  struct sigaction now;
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // restored afterwards
}

// A display that notes when it is handed over and taken back, and whether the child
// had run by then.
class HandOverDisplay final : public screen::Display {
 public:
  HandOverDisplay(std::string marker, std::vector<std::string>& steps) : marker_(std::move(marker)), steps_(steps) {}
  void present(screen::TextScreen&) override {}
  void input_wait(screen::TextScreen&) override {}
  void snap(screen::TextScreen&) override {}
  void beep() override {}
  void finish(screen::TextScreen&, int) override {}
  bool fits(int, int) const override { return true; }
  void suspend() override { steps_.push_back(std::filesystem::exists(marker_) ? "release-after" : "release"); }
  void resume(screen::TextScreen&) override {
    steps_.push_back(std::filesystem::exists(marker_) ? "reclaim" : "reclaim-before");
  }

 private:
  std::string marker_;
  std::vector<std::string>& steps_;
};

// The DOS state over a machine whose display is the terminal, noting its hand-overs.
class HandOverTest : public ExecTest {
 protected:
  void boot_on_terminal(std::vector<std::string>& steps) {
    pc::MachineIo io;
    io.display = std::make_unique<HandOverDisplay>(host("RAN"), steps);
    io.display_is_terminal = true;
    pc::boot(config_, pc::ProgramKind::Screen, std::move(io));
    boot();
  }
};

TEST_F(HandOverTest, TerminalIsHandedOverAroundTheChild) {
  std::vector<std::string> steps;
  boot_on_terminal(steps);
  write_script("bin/mark", "touch \"$1\"\n");
  run("C:\\BIN\\MARK", "C:\\RAN");
  run("C:\\BIN\\NONE", "", dos::kFileNotFound);  // nothing started, nothing handed over
  {
    // A hand-over inside another (the DOS shell starting its interpreter) is the outer one.
    pc::TerminalLease shell;
    run("C:\\BIN\\RET3", "");
  }
  pc::reset();
  // The marker exists by the nested run: its labels read "-after", once each.
  EXPECT_EQ(steps, (std::vector<std::string>{"release", "reclaim", "release-after", "reclaim"}));
}

TEST_F(HandOverTest, OutputUnderALeaseGoesToTheTerminalNotThePcScreen) {
  std::vector<std::string> steps;
  boot_on_terminal(steps);
  auto corner = [] { return bios::text_screen().at(0, 0).ch; };
  {
    pc::TerminalLease child;  // the lines printed around a started program
    dos::write_stdout("Q");
    EXPECT_NE(corner(), 'Q');
  }
  dos::write_stdout("Q");
  EXPECT_EQ(corner(), 'Q');
  pc::reset();
}

class EnvironmentTest : public DosTest {};

TEST_F(EnvironmentTest, PathAndTempInDosForm) {
  mkdir("Work");
  ::setenv("PATH", (host("bin") + "::/usr/bin-not-on-drive:relative:" + host("Work")).c_str(), 1);
  EXPECT_EQ(dos::getenv("PATH"), "C:\\BIN;C:\\WORK");
  ::setenv("TEMP", host("Work").c_str(), 1);
  EXPECT_EQ(dos::getenv("TEMP"), "C:\\WORK");
  EXPECT_EQ(dos::getenv("temp"), "C:\\WORK");
  ::setenv("TEMP", "/elsewhere", 1);
  EXPECT_EQ(dos::getenv("TEMP"), std::nullopt);
  ::unsetenv("TEMP");
  EXPECT_EQ(dos::getenv("TEMP"), std::nullopt);
  ::setenv("ZEDI_NOTE", "as it is: /x:y", 1);
  EXPECT_EQ(dos::getenv("ZEDI_NOTE"), "as it is: /x:y");
  ::unsetenv("SHELL");
  ::unsetenv("COMSPEC");
  config_.drives['C'] = "/";
  boot();
  EXPECT_EQ(dos::getenv("COMSPEC"), "C:\\BIN\\SH");
}

}  // namespace
