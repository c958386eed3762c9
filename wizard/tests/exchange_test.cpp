// The response file, the script exchange through WORK.SCR and the quit error number.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace wizard_test {
namespace {

const std::string kCrLf = "\r\n";

struct Fixture {
  Drive d;
  Fixture(const std::string& response, const std::string& script = "send myletter\r\n",
          const std::string& extra_ini = "") {
    d.write("WORK/ZEDI.INI", "[CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR\r\nFILE LOGIN.SCR\r\n"
                             "RESP RESP.TXT\r\nEXCH myletter\r\n" + extra_ini);
    d.write("WORK/RESP.TXT", response);
    d.write("WORK/LOGIN.SCR", script);
    d.install_stand_in("WORK/COMM.EXE");
  }
  // The script text each run saw.
  std::vector<std::string> scripts() const {
    std::vector<std::string> out;
    for (const auto& run : d.runs()) {
      size_t p = run.find("script:\n");
      out.push_back(p == std::string::npos ? "" : run.substr(p + 8));
    }
    return out;
  }
};

TEST(WizardResponseFile, FileLinesAndSections) {
  struct Case {
    std::string response;
    std::vector<std::string> names;  // what each run's script named
  };
  const Case cases[] = {
      {"A.TXT\r\nB.TXT\r\n", {"A.TXT", "B.TXT"}},
      // Lines before any header count; a header without "transfer" switches them off.
      {"A.TXT\r\n[SEND]\r\nB.TXT\r\n[Transfer list]\r\nC.TXT\r\n", {"A.TXT", "C.TXT"}},
      {"[SEND]\r\nB.TXT\r\n  [transfer]\r\nC.TXT\r\n", {"C.TXT"}},
      // The "[" must stand in the first 5 characters, "transfer" in the first 20.
      {"[SEND]\r\n     [transfer]\r\nC.TXT\r\n", {}},
      {"[SEND]\r\n[1234567890123 transfer]\r\nC.TXT\r\n", {}},
      // One-character lines and lines ending in a backslash are skipped.
      {"X\r\n  \r\nC:\\DATA\\\r\nC:\\DATA\\  REPORT.TXT\r\n", {"REPORT.TXT"}},
      // Only the name goes into the script; a drive prefix without a backslash stays.
      {"C:\\DATA\\REPORT.TXT\r\nA:NAME\r\n", {"REPORT.TXT", "A:NAME"}},
      // LFs alone end no line; CR LF LF is one line end; Ctrl-Z ends the file.
      {"A.TXT\nB.TXT\r\n\n\nC.TXT\x1a" "D.TXT\r\n", {"A.TXTB.TXT", "C.TXT"}},
  };
  for (const Case& c : cases) {
    Fixture f(c.response);
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 0) << c.response << r.out << r.err;
    std::vector<std::string> expected;
    for (const auto& n : c.names) expected.push_back("send " + n + "\n");
    EXPECT_EQ(f.scripts(), expected) << c.response;
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
  }
}

TEST(WizardExchange, FirstExactOccurrenceInTrimmedLines) {
  const std::string script =
      "  send myletter myletter\r\n\tSEND MYLETTER  \r\n\r\nmyletter\r\nend\t\r\n";
  Fixture f("C:\\DATA\\REPORT.TXT\r\n", script);
  Result r = f.d.run({});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(f.scripts().size(), 1u);
  EXPECT_EQ(f.scripts()[0], "send REPORT.TXT myletter\nSEND MYLETTER\n\nREPORT.TXT\nend\t\n");
  // Without CHDI the program runs where the runner started.
  EXPECT_NE(f.d.runs()[0].find("cwd:" + f.d.host("WORK") + "\n"), std::string::npos);
  EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), script);
  EXPECT_EQ(f.d.read("WORK/WORK.SCR"), "send REPORT.TXT myletter\r\nSEND MYLETTER\r\n\r\nREPORT.TXT\r\nend\t\r\n");
  EXPECT_EQ(f.d.read("WORK/LOGIN.BAK"), script);
}

TEST(WizardExchange, AFullLengthLineKeepsTheEmptyLineAfterIt) {
  const std::string full(255, 'x');
  Fixture f("A.TXT\r\n", full + "\r\n\r\nsend myletter\r\n" + full + "y\r\n\r\n");
  Result r = f.d.run({});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // A longer line comes in pieces; a line of exactly 255 characters is one line.
  EXPECT_EQ(f.d.read("WORK/WORK.SCR"),
            full + "\r\n\r\nsend A.TXT\r\n" + full + "\r\ny\r\n\r\n");
}

TEST(WizardExchange, ChangeDirWorksInEachFilesDirectory) {
  Fixture f("C:\\DATA\\A.TXT\r\nc:\\OTHER\\B.TXT\r\nC:\\NOWHERE\\C.TXT\r\nC:\\R.TXT\r\n", "send myletter\r\n",
            "CHDIR yes\r\n");
  f.d.mkdir("DATA");
  f.d.mkdir("OTHER");
  Result r = f.d.run({});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The directory that does not exist gives three bells and no run.
  EXPECT_EQ(r.out, "\a\a\a");
  auto runs = f.d.runs();
  ASSERT_EQ(runs.size(), 3u);
  const std::string dirs[] = {f.d.host("DATA"), f.d.host("OTHER"), f.d.root};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(runs[i].find("cwd:" + dirs[i] + "\n"), std::string::npos) << runs[i];
    // The command names the script by its full name, so the program finds it.
    EXPECT_NE(runs[i].find("script:\n"), std::string::npos) << runs[i];
  }
  EXPECT_TRUE(f.d.exists("DATA/WORK.SCR"));
  EXPECT_TRUE(f.d.exists("OTHER/WORK.SCR"));
  EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
}

TEST(WizardExchange, FailuresSkipTheRun) {
  struct Case {
    std::string script;
    bool work_scr_is_directory;
    std::string out;
  };
  const Case cases[] = {
      {"", false, kCrLf + "C:\\WORK\\LOGIN.SCR is blank or empty. \a"},
      // WORK.SCR cannot be made: the script is not touched, nothing runs.
      {"send myletter\r\n", true, kCrLf + "Unable to open  WORK.SCR"},
  };
  for (const Case& c : cases) {
    Fixture f("A.TXT\r\n", c.script);
    if (c.work_scr_is_directory) f.d.mkdir("WORK/WORK.SCR");
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_TRUE(f.d.runs().empty());
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), c.script);
  }
}

TEST(WizardResponseFile, EmptyAndUnreadable) {
  {
    Fixture f("");
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 245);
    EXPECT_EQ(r.out, kCrLf + "C:\\WORK\\RESP.TXT is blank or empty. \a");
  }
  {
    // A response file that is a directory is no file.
    Fixture f("A.TXT\r\n");
    std::filesystem::remove(f.d.host("WORK/RESP.TXT"));
    f.d.mkdir("WORK/RESP.TXT");
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 23);
  }
}

TEST(WizardResponseFile, LongLinesComeInPiecesAndOverflowIsFatal) {
  // Without a dummy value the pieces are names and run as they are.
  {
    Fixture f(std::string(300, 'N') + "\r\n", "send\r\n");
    f.d.write("WORK/ZEDI.INI",
              "[CONTROLLER]\r\nRUN COMM.EXE LOGIN.SCR\r\nFILE LOGIN.SCR\r\nRESP RESP.TXT\r\n");
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(f.d.runs().size(), 2u);
  }
  // With one, the rewritten line would exceed 255 characters: the fatal error, and the
  // script stays as it was.
  {
    Fixture f(std::string(300, 'N') + "\r\n");
    Result r = f.d.run({});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("longer than 255 characters"), std::string::npos) << r.err;
    EXPECT_TRUE(f.d.runs().empty());
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
  }
}

TEST(WizardQuitNumber, StopsTheLoopOnItsExitValue) {
  struct Case {
    std::string line, ini;
    int runs, status;
    std::string out;
  };
  const std::string quit = kCrLf + "Quit error number: ";
  const Case cases[] = {
      {"", "", 3, 5, ""},  // 2500 never matches
      {"-Q3", "", 2, 3, quit + "3" + kCrLf},
      {"-Q 3", "", 1, 0, quit + "0" + kCrLf},  // the text ends at the blank: 0
      {"-Q", "", 1, 0, quit + "0" + kCrLf},
      {"-q5", "", 3, 5, quit + "5" + kCrLf},
      {"-Q3", "ERROR 5\r\n", 3, 5, quit + "5" + kCrLf},
      {"", "ERRO 0x3\r\n", 2, 3, quit + "3" + kCrLf},
      {"", "ERRO 3 7\r\n", 2, 3, quit + "3" + kCrLf},
  };
  for (const Case& c : cases) {
    Fixture f("RC0.TXT\r\nRC3.TXT\r\nRC5.TXT\r\n", "send myletter\r\n", c.ini);
    Result r = f.d.run(words(c.line));
    EXPECT_EQ(r.status, c.status) << c.line << c.ini;
    EXPECT_EQ(static_cast<int>(f.d.runs().size()), c.runs) << c.line << c.ini;
    EXPECT_EQ(r.out, c.out) << c.line << c.ini;
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
  }
}

TEST(WizardQuitNumber, ASignalEndedProgramReports256PlusItsCode) {
  struct Case {
    std::string line;
    int runs, status;
  };
  for (const Case& c : {Case{"-Q256", 1, 0}, Case{"-Q0", 2, 0}, Case{"", 2, 0}}) {
    Fixture f("SIGNAL.TXT\r\nRC0.TXT\r\n");
    Result r = f.d.run(words(c.line));
    EXPECT_EQ(r.status, c.status) << c.line << r.err;
    EXPECT_EQ(static_cast<int>(f.d.runs().size()), c.runs) << c.line;
    if (c.runs == 1) {
      EXPECT_EQ(r.out, kCrLf + "Quit error number: 256" + kCrLf);
    }
    EXPECT_EQ(f.d.read("WORK/LOGIN.SCR"), "send myletter\r\n");
  }
}

}  // namespace
}  // namespace wizard_test
