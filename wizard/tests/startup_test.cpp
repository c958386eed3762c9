// The command line, the setup file and the start-up checks, on the real binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace wizard_test {
namespace {

const std::string kCrLf = "\r\n";
const std::string kIni =
    "[CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR\r\nFILE LOGIN.SCR\r\nRESP RESP.TXT\r\nEXCH myletter\r\n";

// A drive with the usual working directory: setup file, response file, script, program.
struct Fixture {
  Drive d;
  explicit Fixture(const std::string& ini = kIni) {
    d.write("WORK/ZEDI.INI", ini);
    d.write("WORK/RESP.TXT", "A.TXT\r\n");
    d.write("WORK/LOGIN.SCR", "send myletter\r\n");
    d.install_stand_in("WORK/COMM.EXE");
  }
};

std::string usage() {
  std::string u = kCrLf + kCrLf + " Usage is: 'WIZARD -A -I -D [wp myletter] -S -Q## -H ?'" + kCrLf;
  for (const char* line :
       {"  -Afile  Alternate response file name.",
        "  -Ifile  for an alternate .Ini file.  ZEDI.INI is the default.",
        "  -Dvalue Dummy_value to be exchanged in the script file.",
        "  [prog paras]  PROGram to be run, with PARAmeters.  Replaces -R.",
        "  -S      to Swap WIZARD to disk before running other software.",
        "  -Q#     Quit on DOS error number.  DOS returns 0-255.",
        "  -H or ? this Help or usage."})
    u += kCrLf + line;
  u += kCrLf + kCrLf + "          See the Wizard.doc manual for more information.";
  u += kCrLf + kCrLf + "          Version 1.00   May 23, 1994" + kCrLf;
  return u;
}

TEST(WizardCommandLine, HelpAnywhereInTheTailShowsTheUsage) {
  for (const char* line : {"?", "-h", "[a?b]", "-ARESP.TXT -H", "-Dx?y"}) {
    Fixture f;
    Result r = f.d.run(words(line));
    EXPECT_EQ(r.status, 0) << line;
    EXPECT_EQ(r.out, usage()) << line;
    EXPECT_TRUE(f.d.runs().empty()) << line;
  }
}

TEST(WizardCommandLine, MessagesAndEarlyExits) {
  struct Case {
    std::string line, ini;
    int status;
    std::string out;
  };
  const std::string missing_resp = "\a\a" + kCrLf + "The response file [] is missing" + kCrLf;
  const std::string no_header = "[OTHER]\r\nRUN COMM.EXE\r\nFILE LOGIN.SCR\r\n";
  const std::string long_name(240, 'N');  // a message with it is longer than a text
  const Case cases[] = {
      {"[]", kIni, 19, kCrLf + "Unable to figure out program to run: missing ] "},
      {"[  ]", kIni, 19, kCrLf + "Unable to figure out program to run: missing ] "},
      {"[wp", kIni, 19, kCrLf + "Unable to figure out program to run: missing ] "},
      {"[wp myletter", kIni, 19, kCrLf + "Unable to figure out program to run: missing ] "},
      // No CONTROLLER section: nothing configured.
      {"", no_header, 23, missing_resp},
      {"-ARESP.TXT", no_header, 23,
       kCrLf + "Using the RESP.TXT response file." + kCrLf + "\a" + kCrLf +
           "Unable to find the script file " + kCrLf},
      // A missing setup file says nothing itself.
      {"-I NONE.INI", kIni, 23, kCrLf + "Using the NONE.INI setup file." + missing_resp},
      {"-I NONE.INI -S", kIni, 23, kCrLf + "Using the NONE.INI  setup file." + missing_resp},
      // The name starts three characters after "-I", whatever stands there.
      {"-IZEDI.INI", kIni, 23, kCrLf + "Using the EDI.INI setup file." + missing_resp},
      // FILE without RUN ends with 1, even with a program on the command line.
      {"[COMM.EXE LOGIN.SCR]", "[controller]\r\nFILE LOGIN.SCR\r\nRESP RESP.TXT\r\n", 1,
       kCrLf + "Will run: COMM.EXE LOGIN.SCR" + kCrLf},
      // An empty setup file fails its first read: two bells, result 8, no script.
      {"", "", 23, "\a\a" + missing_resp},
      {"", "\x1a", 23, "\a\a" + missing_resp},
      {"-ARESP.TXT", "[CONTROLLER]\r\nFILE LOGIN.SCR\r\nRUN COMM.EXE\r\n", 0,
       kCrLf + "Using the RESP.TXT response file." + kCrLf},
      {"-Dmyletter -S", "[CONTROLLER]\r\n", 23,
       kCrLf + "Using the Dummy value: myletter" + kCrLf + missing_resp},
      {"", "[CONTROLLER]\r\nRESP " + long_name + "\r\n", 23,
       "\a\a" + kCrLf + "The response file [" + long_name + "] is missing" + kCrLf},
      {"", "[CONTROLLER]\r\nRESP RESP.TXT\r\nFILE " + long_name + "\r\n", 23,
       "\a" + kCrLf + "Unable to find the script file " + long_name + kCrLf},
      {"-ANOSUCH.TXT", kIni, 23,
       kCrLf + "Using the NOSUCH.TXT response file." + kCrLf + "\a\a" + kCrLf +
           "The response file [NOSUCH.TXT] is missing" + kCrLf},
  };
  for (const Case& c : cases) {
    Fixture f(c.ini);
    Result r = f.d.run(words(c.line));
    EXPECT_EQ(r.status, c.status) << "[" << c.line << "] " << c.ini;
    EXPECT_EQ(r.out, c.out) << "[" << c.line << "] " << c.ini;
  }
}

TEST(WizardSetupFile, InstructionsAndComments) {
  struct Case {
    std::string ini;
    std::string out;          // the runner's own messages
    std::string program_saw;  // the script text the program got, or "" for no run
  };
  const Case cases[] = {
      // Lines before the header are ignored; the header need only hold CONTROLLER in
      // its first 15 characters, the "[" in its first 3.
      {"RUN X\r\nFILE Y\r\n[SETUP]\r\nRUN Z\r\n  [a CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR\r\nFILE LOGIN.SCR\r\n"
       "RESP RESP.TXT\r\nEXCH myletter\r\n",
       "", "send A.TXT\n"},
      // Comments go before the line is looked at; the next section ends this one.
      {"[CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR ; comment\r\nFILE LOGIN.SCR#x\r\n"
       "RESP RESP.TXT\r\nEXCH myletter;MYLETTER\r\n[OTHER]\r\nEXCH other\r\n",
       "", "send A.TXT\n"},
      // Longer words match by their first four letters; EXCH keeps its first value.
      {"[CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR\r\nFILENAME LOGIN.SCR\r\nRESPONSE RESP.TXT\r\n"
       "EXCHANGE myletter\r\nEXCH send\r\n",
       "", "send A.TXT\n"},
      // RUN without a blank is skipped silently; RUNNER is no instruction.
      {"[CONTROLLER]\r\nRUN\r\nRUN COMM.EXE LOGIN.SCR\r\nRUNNER X\r\nFILE LOGIN.SCR\r\n"
       "RESP RESP.TXT\r\nEXCH myletter\r\nx\r\n",
       kCrLf + kCrLf + "Unknown instruction: RUNNER X" + kCrLf, "send A.TXT\n"},
      // Without EXCH the script goes to the program unchanged.
      {"[CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR\r\nFILE LOGIN.SCR\r\nRESP RESP.TXT\r\n", "",
       "send myletter\n"},
      // A "[" in the first 3 characters ends the section, wherever it stands.
      {"[CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR\r\nFILE LOGIN.SCR\r\nRESP RESP.TXT\r\n"
       " [\r\nEXCH myletter\r\n",
       "", "send myletter\n"},
  };
  for (const Case& c : cases) {
    Fixture f(c.ini);
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 0) << c.ini;
    EXPECT_EQ(r.out, c.out) << c.ini;
    auto runs = f.d.runs();
    ASSERT_EQ(runs.size(), 1u) << c.ini;
    EXPECT_NE(runs[0].find("script:\n" + c.program_saw), std::string::npos) << runs[0];
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
  }
}

TEST(WizardSetupFile, AlternateSetupFileAndDummyFromTheCommandLine) {
  Fixture f("[CONTROLLER]\r\nRUN NOPE.EXE\r\n");
  f.d.write("WORK/ZEDI2.INI", kIni);
  Result r = f.d.run(words("-I ZEDI2.INI -Dsend"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kCrLf + "Using the ZEDI2.INI  setup file." + kCrLf +
                       "Using the Dummy value: send" + kCrLf);
  auto runs = f.d.runs();
  ASSERT_EQ(runs.size(), 1u);
  // -D takes precedence over EXCH.
  EXPECT_NE(runs[0].find("script:\nA.TXT myletter\n"), std::string::npos) << runs[0];
}

TEST(WizardSetupFile, AnEmptyDashDLeavesTheDummyToExch) {
  Fixture f;
  Result r = f.d.run(words("-D"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kCrLf + "Using the Dummy value: " + kCrLf);
  auto runs = f.d.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0].find("script:\nsend A.TXT\n"), std::string::npos) << runs[0];
}

TEST(WizardSetupFile, FoundBesideTheRunnerOrAlongPath) {
  // No ZEDI.INI where the runner starts: it looks along PATH.
  Fixture f;
  f.d.write("UTIL/ZEDI.INI", "[CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR\r\nFILE LOGIN.SCR\r\n"
                             "RESP C:\\WORK\\RESP.TXT\r\nEXCH myletter\r\n");
  std::filesystem::remove(f.d.host("WORK/ZEDI.INI"));
  Result r = f.d.run({}, "WORK", {{"PATH", f.d.host("UTIL") + ":/usr/bin:/bin"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(f.d.runs().size(), 1u);
}

TEST(WizardSetupFile, ChdirValue) {
  // "no" does not clear the flag: only the upper-case letters NO do.
  for (auto [value, dir] : {std::pair{"no", "DATA"}, {"yes", "DATA"}, {"NO", "WORK"}}) {
    Fixture f(std::string("[CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR\r\nFILE LOGIN.SCR\r\n"
                          "RESP RESP.TXT\r\nCHDIR ") + value + "\r\n");
    f.d.mkdir("DATA");
    f.d.write("WORK/RESP.TXT", "C:\\DATA\\A.TXT\r\n");
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 0) << value << r.out << r.err;
    auto runs = f.d.runs();
    ASSERT_EQ(runs.size(), 1u) << value;
    EXPECT_NE(runs[0].find("cwd:" + f.d.host(dir) + "\n"), std::string::npos) << runs[0];
  }
}

TEST(WizardSetupFile, BinaryJunkAndLongLinesEndCleanly) {
  std::string junk;
  for (int i = 0; i < 4000; ++i) junk += static_cast<char>((i * 37 + 11) % 256);
  std::string long_line = "[CONTROLLER]\r\n" + std::string(600, 'X') + " Y\r\nRUN COMM.EXE\r\n";
  for (const std::string& ini : {junk, long_line}) {
    Fixture f(ini);
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 23);
    EXPECT_TRUE(f.d.runs().empty());
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
  }
}

TEST(WizardStartUp, AKeyCutsTheWaitShort) {
  Fixture f;
  Result r = f.d.run(words("[]"), "WORK", {}, "Enter\n");
  EXPECT_EQ(r.status, 19);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace wizard_test
