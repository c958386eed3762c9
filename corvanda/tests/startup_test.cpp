// Start-up, the command line, the DOS shell and the file selection dialog, on the real
// binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"
#include "platform/testing/tmux_pane.h"

namespace corvanda_test {
namespace {

TEST(CorvandaStartup, GraphicsScreenBeepsAndEndsWithStatus1) {
  Drive d;
  Machine m;
  m.video_mode = 0x12;
  m.screen_text = "C:\\>corvanda\n";
  Result r = d.run("Alt+F4", {}, m);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.beeps(), 1);
  // The run's last screen is logged at its end: the one it started with, untouched.
  ASSERT_FALSE(r.screens.empty()) << r.log;
  for (const Screen& s : r.screens) {
    EXPECT_EQ(s.rows[0].substr(0, 12), "C:\\>corvanda");
    for (size_t row = 1; row < s.rows.size(); ++row)
      EXPECT_EQ(s.rows[row].find_first_not_of(' '), std::string::npos) << row;
  }
}

TEST(CorvandaStartup, TextModesRunTheMenu) {
  for (int mode : {0, 1, 2, 3, 7}) {
    Drive d;
    Machine m;
    m.video_mode = mode;
    if (mode == 7) m.adapter = "mda";
    Result r = d.run("Alt+F4", {}, m);
    EXPECT_EQ(r.status, 0) << mode << r.err;
    EXPECT_EQ(r.beeps(), 0) << mode;
    // The menu drew before Alt+F4 ended it.
    const Screen* menu = r.first_with("Duduvu Revide Vodi");
    ASSERT_NE(menu, nullptr) << mode << "\n" << r.log;
    EXPECT_GE(menu->find("Vuviverov"), 0) << mode;
  }
}

TEST(CorvandaStartup, WithoutATerminalOrAKeyScriptItSaysWhatItNeeds) {
  for (const char* term : {"dumb", "xterm"}) {
    Drive d;
    qtest::write_file(d.machine_file(), "[drives]\nC = " + d.root + "\n");
    qtest::Command c;
    c.program = d.host("MENU/CORVANDA");
    c.cwd = d.root;
    c.env = {{"QUENDAL_MACHINE", d.machine_file()}, {"TERM", term}};
    Result r = qtest::run_program(c);
    EXPECT_EQ(r.status, 2) << term;
    EXPECT_EQ(r.err.rfind("corvanda needs a terminal of at least 80x25, or a key script\n", 0), 0u)
        << term << ": " << r.err;
    EXPECT_EQ(r.out, "") << term;
  }
}

// In a terminal that cannot show a full screen the need comes first, and only it.
TEST(CorvandaStartup, ADumbTerminalIsToldWhatIsNeeded) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  qtest::TmuxPane pane(80, 25);
  Drive d;
  qtest::write_file(d.machine_file(), "[drives]\nC = " + d.root + "\n");
  ASSERT_TRUE(pane.start("cd '" + d.root + "'\nclear\nQUENDAL_MACHINE='" + d.machine_file() +
                         "' TERM=dumb '" + d.host("MENU/CORVANDA") + "'\necho \"status $?\"\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text("status ")) << pane.capture();
  std::string shown = pane.capture();
  EXPECT_EQ(shown.rfind("corvanda needs a terminal of at least 80x25, or a key script\n", 0), 0u) << shown;
  EXPECT_NE(shown.find("status 2\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("running headless"), std::string::npos) << shown;
}

TEST(CorvandaStartup, TransferFileIsDeletedAtTheEnd) {
  Drive d;
  d.write("MENU/TRANSFER.TEL", "[SEND]\r\n");
  Result r = d.run("Alt+F4");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(d.exists("MENU/TRANSFER.TEL"));
}

TEST(CorvandaCommandLine, DocumentsFromArguments) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> titles;  // windows expected
    std::vector<std::string> absent;
  } cases[] = {
      {{"notes.txt"}, {"notes.txt"}, {}},              // missing: an empty document anyway
      {{"*.txt"}, {}, {"is missing"}},                 // no match: nothing, no message
      {{"a.txt", "B.TXT"}, {"B.TXT"}, {"is missing"}}, // only the existing one
  };
  for (const Case& c : cases) {
    Drive d;
    d.write("B.TXT", "bee\n");
    Result r = d.run("", c.args);
    ASSERT_FALSE(r.screens.empty()) << r.err;
    for (const auto& t : c.titles) EXPECT_TRUE(r.last().contains(t)) << t;
    for (const auto& t : c.absent) EXPECT_EQ(r.first_with(t), nullptr) << t;
  }
}

TEST(CorvandaCommandLine, TheLastDocumentOpenedByAPatternHasTheFocus) {
  Drive d;
  d.write("A.TXT", "aaa\r\n");
  d.write("B.TXT", "bbb\r\n");
  // Typed text and Save reach the last one opened, with no click first.
  Result r = d.run("\"new \" Alt+V Alt+W", {"*.TXT"});
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_EQ(d.read("B.TXT").substr(0, 7), "new bbb");
  EXPECT_EQ(d.read("A.TXT"), "aaa\r\n");
  EXPECT_TRUE(r.last().contains("√2. B.TXT")) << r.log;
}

TEST(CorvandaCommandLine, ALinuxPathIsOpenedThroughItsDrive) {
  Drive d;
  d.write("DOCS/A.TXT", "aaa\r\n");
  Result r = d.run("\"new \" Alt+V", {d.host("DOCS/A.TXT")});
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_TRUE(r.screens.front().contains("C:\\DOCS\\A.TXT")) << r.log;
  EXPECT_EQ(d.read("DOCS/A.TXT").substr(0, 7), "new aaa");
  // A DOS switch names nothing at the host's root and stays as it was typed.
  Result option = d.run("", {"/W/P"});
  EXPECT_EQ(option.status, 125) << option.err;
  EXPECT_TRUE(option.last().contains("/W/P")) << option.log;
}

TEST(CorvandaCommandLine, PathsOnNoDriveAreRefusedBeforeAnythingStarts) {
  struct Case {
    std::vector<std::string> args;
    std::string cwd;    // relative to C:
    std::string named;  // what the message names
  } cases[] = {
      {{"/tmp/../tmp/notes.txt"}, "", "/tmp/../tmp/notes.txt"},
      {{"NOTES.TXT", "../notes.txt"}, "", "../notes.txt"},
      {{}, "..", "the current directory "},
  };
  for (const Case& c : cases) {
    Drive d;
    Result r = d.run("\"typed\" Alt+V", c.args, {}, c.cwd);
    EXPECT_EQ(r.status, 2) << c.named << r.err;
    EXPECT_NE(r.err.find(c.named + (c.cwd.empty() ? "" : d.dir) + " lies on no drive of the machine file " +
                         d.machine_file()),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.log, "") << c.named;
    EXPECT_FALSE(qtest::read_file(d.dir + "/notes.txt").size()) << c.named;
  }
}

TEST(CorvandaCommandLine, ChatInAnyCaseTakesTheWholeCommandLine) {
  // The chat's two windows open; the file after the argument is not opened.
  for (const char* chat : {"chat", "Chat", "CHAT"}) {
    Drive d;
    d.write("NOTES.TXT", "notes\n");
    Result r = d.run("", {chat, "NOTES.TXT"});
    ASSERT_FALSE(r.screens.empty()) << chat << r.err;
    EXPECT_TRUE(r.last().contains("CHAT1") && r.last().contains("CHAT2")) << chat;
    EXPECT_EQ(r.first_with("NOTES.TXT"), nullptr) << chat;
    EXPECT_EQ(r.first_with("notes"), nullptr) << chat;
  }
}

TEST(CorvandaStartup, WithTheResidentServiceItInstallsAndEnds) {
  Drive d;
  Machine m;
  m.popup_service = true;
  m.screen_text = "C:\\>corvanda\n";
  Result r = d.run("Alt+F4", {}, m);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  The Dazazu Rodu is setup as a TSR.  The Hot key is Control -\n");
  // No menu is shown by the installing run.
  for (const Screen& s : r.screens) EXPECT_FALSE(s.contains("Duduvu Revide Vodi"));
}

TEST(CorvandaDosShell, ComesBackOnTheRowsOfTheOptions) {
  Drive d;
  d.write("MENU/Corvanda.cfg", ValidOptions(4, 50));
  Result r = d.run("Alt+F s Alt+F4");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_NE(r.screens.front().header.find("rows=50"), std::string::npos);
  EXPECT_NE(r.out.find("Enter EXIT to return to Corvanda."), std::string::npos);
  // After the shell the menu is on 50 rows again; at the end the start height is back.
  bool menu_after_shell_on_50 = false;
  for (size_t i = 1; i + 1 < r.screens.size(); ++i)
    menu_after_shell_on_50 |= r.screens[i].header.find("rows=50") != std::string::npos &&
                              r.screens[i].contains("Duduvu Revide Vodi");
  EXPECT_TRUE(menu_after_shell_on_50);
  EXPECT_NE(r.last().header.find("rows=25"), std::string::npos);
}

TEST(CorvandaDosShell, RunsTheInterpreterAndComesBack) {
  Drive d;
  Result r = d.run("Alt+F s");
  EXPECT_EQ(r.status, 125) << r.err;
  EXPECT_NE(r.out.find("Enter EXIT to return to Corvanda."), std::string::npos) << r.out;
  EXPECT_TRUE(r.last().contains("Duduvu Revide Vodi"));
}

TEST(CorvandaDosShell, StartsTheUsersShellFromNoDriveInTheCurrentDirectory) {
  Drive d;
  d.mkdir("DOCS");
  const std::string shell = d.beside("user shell");
  qtest::write_file(shell, "#!/bin/sh\npwd > \"$0.where\"\n");
  std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
  Machine m;
  m.comspec = shell;
  Result r = d.run("Alt+F s", {}, m, "DOCS");
  EXPECT_NE(r.out.find("Enter EXIT to return to Corvanda."), std::string::npos) << r.out;
  EXPECT_EQ(qtest::read_file(shell + ".where"), d.host("DOCS") + "\n") << r.err;
  EXPECT_TRUE(r.last().contains("Duduvu Revide Vodi"));
}

TEST(CorvandaFileDialog, OkFollowsNavigationAndTheDirectoryComesBack) {
  struct Case {
    std::string keys;
    std::string cwd;  // where the menu runs
    const char* title;
    const char* text;
  } cases[] = {
      // Into DATA by typing it, then the file by name.
      {"Alt+F o \"DATA\\\\\" Enter \"REPORT.TXT\" Enter", "", "REPORT.TXT", "report"},
      // Into DATA through the directory list, its first entry.
      {"Alt+F o Alt+D Enter Alt+F \"REPORT.TXT\" Enter", "", "REPORT.TXT", "report"},
      // From DATA up to the root: C:\X.TXT.
      {"Alt+F o Alt+D Enter Alt+F \"X.TXT\" Enter", "DATA", "X.TXT", "ex"},
      // Into DATA, then a name with its drive: that file, not the directory.
      {"Alt+F o \"DATA\\\\\" Enter \"C:\\\\X.TXT\" Enter", "", "X.TXT", "ex"},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write("DATA/REPORT.TXT", "report\n");
    d.write("X.TXT", "ex\n");
    Result r = d.run(c.keys + " Alt+F o", {}, {}, c.cwd);
    ASSERT_FALSE(r.screens.empty()) << r.err;
    EXPECT_EQ(r.first_with("is missing"), nullptr) << c.keys;
    const Screen& s = r.last();
    EXPECT_TRUE(s.contains(c.title)) << c.keys;  // the document window's title
    EXPECT_TRUE(s.contains(c.text)) << c.keys;   // and its text, read from that file
    // The dialog opens again where the menu was before.
    int row = s.find("Directory:");
    ASSERT_GE(row, 0);
    std::string expected = "Directory: C:\\" + (c.cwd.empty() ? "" : c.cwd + "\\") + " ";
    EXPECT_NE(s.rows[size_t(row)].find(expected), std::string::npos) << s.rows[size_t(row)];
  }
}

TEST(CorvandaFileDialog, NamesWithBlanksAndBytesBeyondAscii) {
  Drive d;
  d.write("MY FILE.TXT", "blank\n");
  Result r = d.run("Alt+F o \"MY FILE.TXT\" Enter Alt+F o \"CAFÉ.TXT\" Enter");
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_NE(r.first_with("blank"), nullptr);  // opened, with its text
  EXPECT_TRUE(r.last().contains("CAFÉ.TXT is missing."));
}

TEST(CorvandaFileDialog, GoGivesTheDirectory) {
  struct Case {
    std::string keys;
    const char* shown;
  } cases[] = {
      {"Alt+F o Del Alt+G", "C:\\ is missing."},  // without navigating: the field emptied
      {"Alt+F o \"DATA\\\\\" Enter Alt+G", "C:\\DATA\\ is missing."},  // after
      // The pattern from the name field is no file, though files match it.
      {"Alt+F o Alt+G", "C:\\*.* is missing."},
  };
  for (const Case& c : cases) {
    Drive d;
    d.mkdir("DATA");
    d.write("HERE.TXT", "here\n");
    Result r = d.run(c.keys);
    EXPECT_NE(r.first_with(c.shown), nullptr) << c.keys << r.err;
  }
}

TEST(CorvandaFileDialog, ACurrentDirectoryRemovedMeanwhileEndsTheMenuWith98) {
  // The directory goes while the menu runs (from its DOS shell); then a name is chosen.
  const std::string gone = "Alt+F s Alt+F o \"X.TXT\" Enter ";
  struct Case {
    std::string keys;
    const char* saved;  // C:\SAFE.TXT afterwards, nullptr for none
  } cases[] = {
      {gone + "Enter", nullptr},
      // A changed document is asked about on the way out: No, then Yes into a
      // directory that is there.
      {"Alt+F n \"hello\" " + gone + "Enter n", nullptr},
      {"Alt+F n \"hello\" " + gone + "Enter y \"C:\\\\\" Enter \"SAFE.TXT\" Enter", "hello"},
  };
  for (const Case& c : cases) {
    Drive d;
    d.mkdir("WORK");
    d.write("GONE.SH", "#!/bin/sh\nrm -rf '" + d.host("WORK") + "'\n");
    std::filesystem::permissions(d.host("GONE.SH"), std::filesystem::perms::owner_all);
    Machine m;
    m.comspec = d.host("GONE.SH");
    Result r = d.run(c.keys, {}, m, "WORK");
    EXPECT_EQ(r.status, 98) << c.keys << r.err;
    EXPECT_FALSE(d.exists("WORK"));
    const Screen* box = r.first_with("Error finding current Directory.");
    ASSERT_NE(box, nullptr) << c.keys << r.err;
    EXPECT_TRUE(box->contains("Error") && box->contains("   OK   "));
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back(), "exit 98");
    bool changed = c.keys.find("hello") != std::string::npos;
    EXPECT_EQ(r.first_with("Text changed. Save it?") != nullptr, changed) << c.keys;
    if (c.saved) {
      EXPECT_EQ(d.read("SAFE.TXT"), c.saved) << c.keys;
    } else {
      EXPECT_FALSE(d.exists("SAFE.TXT")) << c.keys;
    }
  }
}

TEST(CorvandaFileDialog, ADriveThatCannotBeReadAsksRetryOrGiveUp) {
  Drive d;
  d.write("HERE.TXT", "here\n");
  Machine m;
  m.drive_d = d.beside("missing");  // mapped, but nothing behind it
  Result retried = d.run("Alt+F o \"D:\" Enter Enter Snap", {}, m);
  Result r = d.run("Alt+F o \"D:\" Enter Esc Snap", {}, m);
  ASSERT_FALSE(retried.screens.empty() || r.screens.empty()) << r.err;
  const Screen* box = r.first_with("Error accessing drive D");
  ASSERT_NE(box, nullptr) << r.err;
  EXPECT_TRUE(box->contains("   OK   ") && box->contains(" Cancel "));
  // OK tries again, and the drive still cannot be read: the box again.
  EXPECT_TRUE(retried.last().contains("Error accessing drive D"));
  // Cancel gives up: the lists and the directory stay as they were.
  const Screen& after = r.last();
  EXPECT_FALSE(after.contains("Error accessing drive"));
  EXPECT_TRUE(after.contains("Directory: C:\\ "));
  EXPECT_TRUE(after.contains("HERE.TXT"));
  EXPECT_TRUE(after.contains("[D:]"));
}

}  // namespace
}  // namespace corvanda_test

namespace corvanda_test {
namespace {

TEST(CorvandaSaveAs, SavesUnderTheChosenName) {
  Drive d;
  Result r = d.run("Alt+F n \"hello\" Alt+F a \"NOTE.TXT\" Enter");
  EXPECT_EQ(d.read("NOTE.TXT"), "hello") << r.err;
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.last().contains("NOTE.TXT"));  // the window's new title
  EXPECT_FALSE(r.last().contains("Unnamed"));
}

TEST(CorvandaSaveAs, DirectoryListShowsTheNameTypedBefore) {
  Drive d;
  d.mkdir("DATA");
  Result r = d.run("Alt+F n \"hi\" Alt+F a \"NOTE.TXT\" Alt+D Down Snap Enter Alt+F \"NOTE.TXT\" Enter "
                   "Alt+F o");
  const Screen* moved = r.first_with("C:\\MENU\\NOTE.TXT");
  ASSERT_NE(moved, nullptr) << r.err;
  EXPECT_EQ(moved->find("C:\\MENU\\NOTE.TXT"), moved->find("Filename"));
  EXPECT_FALSE(moved->contains("GO"));
  EXPECT_EQ(d.read("MENU/NOTE.TXT"), "hi");
  // The dialog put the current directory back.
  int row = r.last().find("Directory:");
  ASSERT_GE(row, 0);
  EXPECT_EQ(r.last().rows[size_t(row)].find("MENU"), std::string::npos);
}

}  // namespace
}  // namespace corvanda_test
