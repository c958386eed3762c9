// Running the program: the command line as prepared, direct start or the command
// interpreter, the swap file of -S, and the script kept safe when the runner stops.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "harness.h"

namespace wizard_test {
namespace {

const std::string kCrLf = "\r\n";

struct Fixture {
  Drive d;
  explicit Fixture(const std::string& run, const std::string& response = "A.TXT\r\n",
                   const std::string& script = "send myletter\r\n") {
    d.write("WORK/ZEDI.INI", "[CONTROLLER]\r\nRUN " + run +
                                 "\r\nFILE LOGIN.SCR\r\nRESP RESP.TXT\r\nEXCH myletter\r\n");
    d.write("WORK/RESP.TXT", response);
    d.write("WORK/LOGIN.SCR", script);
  }
  std::map<std::string, std::string> path(const std::string& dirs) const {
    return {{"PATH", dirs + ":/usr/bin:/bin"}};
  }
};

TEST(WizardRun, FindingTheProgram) {
  struct Case {
    std::string run;      // the RUN instruction
    std::string where;    // where the stand-in lies
    bool on_path;         // UTIL is on PATH
    std::string args;     // what the program got
  };
  const Case cases[] = {
      // Found in the start directory: the command gets the full name.
      {"COMM.EXE LOGIN.SCR", "WORK/COMM.EXE", false, "LOGIN.SCR"},
      // A word without an extension goes to the interpreter, which finds COMM.EXE.
      {"COMM LOGIN.SCR", "WORK/COMM.EXE", false, "LOGIN.SCR"},
      // Only on PATH: SearchPath finds a single word, RunCommand a word with parameters.
      {"COMM.EXE", "UTIL/COMM.EXE", true, ""},
      {"COMM.EXE LOGIN.SCR -x", "UTIL/COMM.EXE", true, "LOGIN.SCR -x"},
      {"COMM LOGIN.SCR", "UTIL/COMM.EXE", true, "LOGIN.SCR"},
      {"C:\\UTIL\\COMM.EXE LOGIN.SCR", "UTIL/COMM.EXE", false, "LOGIN.SCR"},
      // A batch file runs through the interpreter (GO.BAT calls COMM.EXE %1).
      {"GO.BAT LOGIN.SCR", "WORK/COMM.EXE", false, "LOGIN.SCR"},
      {"GO LOGIN.SCR", "WORK/COMM.EXE", false, "LOGIN.SCR"},
  };
  for (const Case& c : cases) {
    Fixture f(c.run);
    f.d.install_stand_in(c.where);
    f.d.write("WORK/GO.BAT", "@ECHO OFF\r\nCOMM.EXE %1\r\n");
    Result r = f.d.run({}, "WORK", c.on_path ? f.path(f.d.host("UTIL")) : std::map<std::string, std::string>{});
    EXPECT_EQ(r.status, 0) << c.run << r.out << r.err;
    auto runs = f.d.runs();
    ASSERT_EQ(runs.size(), 1u) << c.run << r.out << r.err;
    EXPECT_NE(runs[0].find("args:" + c.args + "\n"), std::string::npos) << c.run << runs[0];
  }
}

// Host directories have blanks in their names; the paths the runner builds stay whole.
TEST(WizardRun, BlanksInDirectoryNamesKeepPathsWhole) {
  struct Case {
    std::string instructions;  // beyond FILE, RESP and EXCH
    std::string where;         // where the stand-in lies
    std::string args;          // what the program got ("@" for the script's host path)
  };
  const Case cases[] = {
      {"RUN COMM.EXE LOGIN.SCR\r\n", "MY DOCS/COMM.EXE", "LOGIN.SCR"},
      {"RUN COMM.EXE LOGIN.SCR\r\nCHDIR yes\r\n", "MY DOCS/COMM.EXE", "@"},
      {"RUN COMM.EXE\r\n", "MY TOOLS/COMM.EXE", ""},
      {"RUN GO.BAT LOGIN.SCR\r\nCHDIR yes\r\n", "MY TOOLS/COMM.EXE", "@"},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write("MY DOCS/ZEDI.INI", "[CONTROLLER]\r\n" + c.instructions +
                                    "FILE LOGIN.SCR\r\nRESP RESP.TXT\r\nEXCH myletter\r\n");
    d.write("MY DOCS/RESP.TXT", "A.TXT\r\n");
    d.write("MY DOCS/LOGIN.SCR", "send myletter\r\n");
    d.write("MY DOCS/GO.BAT", "@ECHO OFF\r\nCOMM.EXE %1\r\n");
    d.install_stand_in(c.where);
    Result r = d.run({}, "MY DOCS", {{"PATH", d.host("MY TOOLS") + ":/usr/bin:/bin"}});
    EXPECT_EQ(r.status, 0) << c.instructions << r.out << r.err;
    auto runs = d.runs();
    ASSERT_EQ(runs.size(), 1u) << c.instructions << r.out << r.err;
    std::string args = c.args == "@" ? d.host("MY DOCS/LOGIN.SCR") : c.args;
    EXPECT_NE(runs[0].find("args:" + args + "\n"), std::string::npos) << c.instructions << runs[0];
    if (c.args == "@") {
      EXPECT_NE(runs[0].find("script:\n"), std::string::npos) << runs[0];
    }
  }
}

TEST(WizardRun, RedirectionGoesThroughTheInterpreter) {
  Fixture f("COMM.EXE LOGIN.SCR > OUT.TXT");
  f.d.install_stand_in("WORK/COMM.EXE");
  Result r = f.d.run({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(f.d.runs().size(), 1u);
  EXPECT_TRUE(f.d.exists("WORK/OUT.TXT"));
}

TEST(WizardRun, AMissingProgramIsTheInterpretersBusiness) {
  Fixture f("NOSUCH LOGIN.SCR");
  Result r = f.d.run({});
  // The interpreter reports it and returns its code; the runner goes on and ends with it.
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.status, 255);
  EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
}

TEST(WizardSwap, TheSwapFileExistsOnlyWhileTheProgramRuns) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string dir;  // where the swap file goes, relative to C:
  };
  Drive probe;  // for the host paths of TEMP
  const Case cases[] = {
      {{{"TEMP", "@ROOT@/TMP"}}, "TMP/"},
      {{{"TEMP", "@ROOT@/TMP/"}}, "TMP/"},
      {{}, ""},                          // no TEMP: the root of the current drive
      {{{"TEMP", "@ROOT@/NOWHERE"}}, ""},  // TEMP's directory does not exist
  };
  for (const Case& c : cases) {
    Fixture f("COMM.EXE LOGIN.SCR", "LISTSWAP.TXT\r\nRC0.TXT\r\n");
    f.d.install_stand_in("WORK/COMM.EXE");
    f.d.mkdir("TMP");
    std::map<std::string, std::string> env;
    for (auto [k, v] : c.env) env[k] = v.replace(0, 6, f.d.root);
    Result r = f.d.run(words("-S"), "WORK", env);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    auto runs = f.d.runs();
    ASSERT_EQ(runs.size(), 2u) << r.out << r.err;
    EXPECT_NE(runs[0].find("swap:" + c.dir + "SWAP000.TMP\n"), std::string::npos) << c.dir << runs[0];
    EXPECT_FALSE(f.d.exists(c.dir + "SWAP000.TMP"));
    // The record came back from the swap file: the second run is as the first.
    EXPECT_NE(runs[1].find("script:\nsend RC0.TXT\n"), std::string::npos) << runs[1];
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
  }
}

TEST(WizardSwap, TheOptionCountsAnywhereInTheTail) {
  for (const char* line : {"-s", "[COMM.EXE LOGIN.SCR -S]", "-x-S"}) {
    Fixture f("COMM.EXE LOGIN.SCR", "LISTSWAP.TXT\r\n");
    f.d.install_stand_in("WORK/COMM.EXE");
    Result r = f.d.run(words(line));
    EXPECT_EQ(r.status, 0) << line << r.err;
    ASSERT_EQ(f.d.runs().size(), 1u) << line;
    EXPECT_NE(f.d.runs()[0].find("swap:SWAP000.TMP\n"), std::string::npos) << line;
  }
  Fixture f("COMM.EXE LOGIN.SCR", "LISTSWAP.TXT\r\n");
  f.d.install_stand_in("WORK/COMM.EXE");
  f.d.run({});
  ASSERT_EQ(f.d.runs().size(), 1u);
  EXPECT_EQ(f.d.runs()[0].find("swap:"), std::string::npos) << "no -S, no swap file";
}

TEST(WizardSwap, NumbersCountUpToAFreeName) {
  Fixture f("COMM.EXE LOGIN.SCR", "LISTSWAP.TXT\r\n");
  f.d.install_stand_in("WORK/COMM.EXE");
  f.d.write("SWAP000.TMP", "someone else's");
  Result r = f.d.run(words("-s"));
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(f.d.runs().size(), 1u);
  EXPECT_NE(f.d.runs()[0].find("swap:SWAP001.TMP\n"), std::string::npos) << f.d.runs()[0];
  EXPECT_FALSE(f.d.exists("SWAP001.TMP"));
  EXPECT_EQ(f.d.read("SWAP000.TMP"), "someone else's");
}

TEST(WizardSwap, NoFreeNameMeansNoRun) {
  Fixture f("COMM.EXE LOGIN.SCR");
  f.d.install_stand_in("WORK/COMM.EXE");
  for (int n = 0; n < 1000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "SWAP%03d.TMP", n);
    f.d.write(name, "");
  }
  Result r = f.d.run(words("-S"));
  EXPECT_TRUE(f.d.runs().empty());
  EXPECT_EQ(r.out, kCrLf + "Unable to write the swap file C:\\SWAP999.TMP");
  EXPECT_EQ(r.status, 80);  // termination type 2, DOS error 80 (file exists)
  EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
}

TEST(WizardSwap, ALostSwapFileEndsWith187AndTheScriptIsRestored) {
  Fixture f("COMM.EXE LOGIN.SCR", "DROPSWAP.TXT\r\nRC0.TXT\r\n");
  f.d.install_stand_in("WORK/COMM.EXE");
  Result r = f.d.run(words("-S"));
  EXPECT_EQ(r.status, 187);
  EXPECT_NE(r.err.find("SWAP000.TMP"), std::string::npos) << r.err;
  EXPECT_EQ(f.d.runs().size(), 1u);
  EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
}

TEST(WizardMend, AProgramThatCannotStartIsFatalAndTheScriptIsRestored) {
  Fixture f("COMM.EXE LOGIN.SCR", "A.TXT\r\n", "  send myletter\r\n");
  f.d.write("WORK/COMM.EXE", "not a program");
  chmod(f.d.host("WORK/COMM.EXE").c_str(), 0644);
  Result r = f.d.run({});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find("DOS error"), std::string::npos) << r.err;
  EXPECT_EQ(f.d.read("WORK/WORK.SCR"), "send A.TXT\r\n");  // it had been rewritten
  EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "  send myletter\r\n");
}

TEST(WizardMend, SignalsToTheRunnerRestoreTheScript) {
  for (auto [name, status] : {std::pair{"TERMPARENT", 128 + SIGTERM}, {"HUPPARENT", 128 + SIGHUP}}) {
    for (const char* line : {"", "-S"}) {
      Fixture f("COMM.EXE LOGIN.SCR", std::string(name) + ".TXT\r\nRC0.TXT\r\n");
      f.d.install_stand_in("WORK/COMM.EXE");
      Result r = f.d.run(words(line));
      EXPECT_EQ(r.status, status) << name << line;
      EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n") << name << line;
      // Nor is a swap file left behind.
      EXPECT_FALSE(f.d.exists("SWAP000.TMP")) << name << line;
    }
  }
}

// Every file of the directory, hidden ones too: no half-made copy may be left behind.
std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(WizardMend, ARunKilledMidwayIsRecoveredByTheNextRun) {
  Fixture f("COMM.EXE LOGIN.SCR", "KILLPARENT.TXT\r\n", "  send myletter\r\n");
  f.d.install_stand_in("WORK/COMM.EXE");
  Result killed = f.d.run({});
  ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.err;
  ASSERT_EQ(f.d.read("WORK/LOGIN.SCR"), "send KILLPARENT.TXT\r\n");
  EXPECT_EQ(f.d.read("WORK/LOGIN.MRK"), "C:\\WORK\\LOGIN.SCR\r\n");

  // The next run puts the original back before anything else, and backs that up.
  f.d.write("WORK/RESP.TXT", "B.TXT\r\n");
  Result r = f.d.run({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kCrLf + "The last run was cut short: C:\\WORK\\LOGIN.SCR restored from "
                           "C:\\WORK\\LOGIN.BAK" + kCrLf);
  ASSERT_EQ(f.d.runs().size(), 2u);
  EXPECT_NE(f.d.runs()[1].find("script:\nsend B.TXT\n"), std::string::npos) << f.d.runs()[1];
  EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "  send myletter\r\n");
  EXPECT_EQ(f.d.read("WORK/LOGIN.BAK"), "  send myletter\r\n");
  EXPECT_FALSE(f.d.exists("WORK/LOGIN.MRK"));
}

TEST(WizardMend, AKillAtAnyMomentLeavesTheOriginalRecoverable) {
  // Killed after a few milliseconds, whatever it was doing: start-up, a copy, a run.
  std::string response;
  for (int i = 0; i < 40; ++i) response += "F" + std::to_string(i) + ".TXT\r\n";
  for (int ms : {2, 5, 8, 12, 16, 20, 25, 30, 40, 60}) {
    Fixture f("COMM.EXE LOGIN.SCR", response, "  send myletter\r\n");
    f.d.install_stand_in("WORK/COMM.EXE");
    f.d.timeout_ms = ms;
    f.d.run({});
    f.d.timeout_ms = 0;
    f.d.write("WORK/RESP.TXT", "LAST.TXT\r\n");
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 0) << ms << r.err;
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "  send myletter\r\n") << ms;
    EXPECT_EQ(f.d.read("WORK/LOGIN.BAK"), "  send myletter\r\n") << ms;
  }
}

TEST(WizardMend, AMarkThatCannotBeHonouredTouchesNothing) {
  struct Case {
    const char* what;
    std::string mark;
    bool backup;
  } cases[] = {
      {"the backup is another script's", "C:\\WORK\\LOGIN.TXT\r\n", true},
      {"the backup is gone", "C:\\WORK\\LOGIN.SCR\r\n", false},
      {"the backup is gone, the mark empty", "", false},
  };
  for (const Case& c : cases) {
    Fixture f("COMM.EXE LOGIN.SCR", "A.TXT\r\n", "send REWRITTEN.TXT\r\n");
    f.d.install_stand_in("WORK/COMM.EXE");
    f.d.write("WORK/LOGIN.MRK", c.mark);
    if (c.backup) f.d.write("WORK/LOGIN.BAK", "send myletter\r\n");
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 255) << c.what;
    EXPECT_NE(r.err.find("LOGIN.BAK"), std::string::npos) << c.what << r.err;
    EXPECT_TRUE(f.d.runs().empty()) << c.what;
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send REWRITTEN.TXT\r\n") << c.what;
    EXPECT_EQ(f.d.exists("WORK/LOGIN.BAK"), c.backup) << c.what;
    if (c.backup) {
      EXPECT_EQ(f.d.read("WORK/LOGIN.BAK"), "send myletter\r\n") << c.what;
    }
    EXPECT_TRUE(f.d.exists("WORK/LOGIN.MRK")) << c.what;
  }
}

TEST(WizardMend, AFullDiskNeverCutsTheScriptOrItsBackup) {
  std::string body;
  for (int i = 0; i < 5; ++i) body += std::string(100, 'x') + "\r\n";
  const std::string script = "send myletter\r\n" + body;
  {
    // The backup cannot be written: the old one stays as it was.
    Fixture f("COMM.EXE LOGIN.SCR", "A.TXT\r\n", script);
    f.d.install_stand_in("WORK/COMM.EXE");
    f.d.write("WORK/LOGIN.BAK", "an older backup\r\n");
    f.d.max_file_size = 256;
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("LOGIN.BAK"), std::string::npos) << r.err;
    EXPECT_TRUE(f.d.runs().empty());
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), script);
    EXPECT_EQ(f.d.read("WORK/LOGIN.BAK"), "an older backup\r\n");
    EXPECT_EQ(listing(f.d.host("WORK")),
              (std::vector<std::string>{"COMM.EXE", "LOGIN.BAK", "LOGIN.SCR", "RESP.TXT", "ZEDI.INI"}));
  }
  {
    // The disk fills while the program runs, so the restore fails: the script stays
    // whole (rewritten) and marked, and the next run puts it back.
    Fixture f("COMM.EXE LOGIN.SCR", "FILLDISK.TXT\r\n", script);
    f.d.install_stand_in("WORK/COMM.EXE");
    f.d.max_file_size = 1 << 30;
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("unable to restore"), std::string::npos) << r.err;
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send FILLDISK.TXT\r\n" + body);
    EXPECT_TRUE(f.d.exists("WORK/LOGIN.MRK"));
    f.d.write("WORK/RESP.TXT", "B.TXT\r\n");
    f.d.max_file_size = 0;
    r = f.d.run({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), script);
    EXPECT_EQ(f.d.read("WORK/LOGIN.BAK"), script);
    EXPECT_FALSE(f.d.exists("WORK/LOGIN.MRK"));
  }
}

TEST(WizardMend, SignalsToTheRunnerReachTheProgramFirst) {
  // The program (and what it started) gets the signal and is waited for; the script is
  // put back only after it has ended, and no further run starts.
  for (auto [name, sig] : {std::pair{"TERM", SIGTERM}, {"HUP", SIGHUP}}) {
    Fixture f("COMM.EXE LOGIN.SCR", std::string(name) + "STAY.TXT\r\nRC0.TXT\r\n");
    f.d.install_stand_in("WORK/COMM.EXE");
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 128 + sig) << name << r.err;
    std::vector<std::string> runs = f.d.runs();
    ASSERT_EQ(runs.size(), 2u) << name;
    EXPECT_EQ(runs[1], "got " + std::string(name) + "\nsend " + name + "STAY.TXT\n");
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n") << name;
    EXPECT_FALSE(f.d.exists("WORK/LOGIN.MRK")) << name;
  }
}

TEST(WizardTerminal, CtrlZStopsTheJobAndCtrlCEndsOnlyTheProgram) {
  // A user at a shell with job control: Ctrl-Z stops the run, fg continues it, Ctrl-C
  // then ends the program and the loop goes on with the next file.
  Fixture f("COMM.EXE LOGIN.SCR", "READY.TXT\r\nRC0.TXT\r\n");
  f.d.install_stand_in("WORK/COMM.EXE");
  Result r = f.d.run_on_terminal({"/bin/bash", "--norc", "--noprofile", "-i"},
                                 {{"PROMPT> ", f.d.runner() + "\n"},
                                  {"ready", "\x1a"},
                                  {"Stopped", "fg\n"},
                                  {"continued", "\x03"},
                                  {"PROMPT> ", "exit\n"}});
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> runs = f.d.runs();
  ASSERT_EQ(runs.size(), 2u) << r.out;
  EXPECT_NE(runs[1].find("script:\nsend RC0.TXT\n"), std::string::npos) << runs[1];
  EXPECT_EQ(qtest::read_file(f.d.beside("runs.log")).find("waited"), std::string::npos)
      << "Ctrl-C did not reach the program";
  EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
}

TEST(WizardMend, CtrlCWhileAProgramRunsEndsOnlyThatProgram) {
  // SIGINT at the runner during a run is ignored, as Ctrl-C at a DOS prompt would
  // reach only the program; the loop goes on.
  Fixture f("COMM.EXE LOGIN.SCR", "INTPARENT.TXT\r\nRC0.TXT\r\n");
  f.d.install_stand_in("WORK/COMM.EXE");
  Result r = f.d.run({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(f.d.runs().size(), 2u);
  EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
}

TEST(WizardMend, AScriptThatIsItsOwnBackupIsNeverRewritten) {
  Drive d;
  d.write("WORK/ZEDI.INI",
          "[CONTROLLER]\r\nRUN COMM.EXE X.BAK\r\nFILE X.BAK\r\nRESP RESP.TXT\r\nEXCH myletter\r\n");
  d.write("WORK/RESP.TXT", "A.TXT\r\n");
  d.write("WORK/X.BAK", "send myletter\r\n");
  d.install_stand_in("WORK/COMM.EXE");
  Result r = d.run({});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find("X.BAK"), std::string::npos) << r.err;
  EXPECT_TRUE(d.runs().empty());
  EXPECT_EQ(d.read("WORK/X.BAK"), "send myletter\r\n");
}

TEST(WizardMend, TheBackupStaysBesideTheScriptInADirectoryWithADot) {
  // The name's own first dot counts, not one in a directory above it: C:\MY.DIR\LOGIN.SCR
  // is backed up as C:\MY.DIR\LOGIN.BAK, and C:\MY.BAK is someone else's file.
  Drive d;
  d.mkdir("MY.DIR");
  d.write("MY.DIR/ZEDI.INI",
          "[CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR\r\nFILE LOGIN.SCR\r\nRESP RESP.TXT\r\nEXCH myletter\r\n");
  d.write("MY.DIR/RESP.TXT", "A.TXT\r\n");
  d.write("MY.DIR/LOGIN.SCR", "send myletter\r\n");
  d.write("MY.BAK", "precious");
  d.install_stand_in("MY.DIR/COMM.EXE");
  Result r = d.run({}, "MY.DIR");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(d.runs().size(), 1u);
  EXPECT_EQ(d.read("MY.BAK"), "precious");
  EXPECT_EQ(d.read("MY.DIR/LOGIN.BAK"), "send myletter\r\n");
  EXPECT_EQ(d.read("MY.DIR/LOGIN.SCR"), "send myletter\r\n");
}

TEST(WizardHome, EndsWhereTheSetupFileWasOrBesideTheRunner) {
  // Without ZEDI.INI in the start directory the home is the runner's own directory;
  // returning there works either way (no message).
  Fixture f("COMM.EXE LOGIN.SCR");
  f.d.install_stand_in("WORK/COMM.EXE");
  f.d.write("WORK/OTHER.INI", "[CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR\r\nFILE LOGIN.SCR\r\n"
                              "RESP RESP.TXT\r\n");
  std::filesystem::remove(f.d.host("WORK/ZEDI.INI"));
  Result r = f.d.run(words("-I OTHER.INI"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kCrLf + "Using the OTHER.INI setup file.");
}

TEST(WizardHome, AHomeThatIsGoneIsSaid) {
  // The home is where ZEDI.INI was at the start, else the runner's own directory (whose
  // ZEDI.INI is then the one read); the program removes it on the way.
  const std::string ini =
      "[CONTROLLER]\r\nRUN C:\\S\\COMM.EXE C:\\S\\LOGIN.SCR\r\nFILE C:\\S\\LOGIN.SCR\r\n"
      "RESP C:\\S\\RESP.TXT\r\nEXCH myletter\r\n";
  for (bool beside_runner : {false, true}) {
    Drive d;
    d.write("S/RESP.TXT", "DROPHOME.TXT\r\n");
    d.write("S/LOGIN.SCR", "send myletter\r\n");
    d.install_stand_in("S/COMM.EXE");
    d.install_runner("QD/WIZARD");
    d.write(beside_runner ? "QD/ZEDI.INI" : "WORK/ZEDI.INI", ini);
    Result r = d.run({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(d.runs().size(), 1u);
    EXPECT_EQ(r.out, kCrLf + "Unable to return to home directory: " +
                         (beside_runner ? "C:\\QD" : "C:\\WORK") + "\a");
    EXPECT_EQ(d.read("S/LOGIN.SCR"), "send myletter\r\n");
  }
}

}  // namespace
}  // namespace wizard_test
