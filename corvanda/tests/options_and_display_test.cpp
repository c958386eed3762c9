// The options file, the Display dialog on each adapter and the Window menu, on the
// real binary.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/testing/tmux_pane.h"

namespace corvanda_test {
namespace {

TEST(CorvandaOptions, SaveOptionsWritesTheRecord) {
  Drive d;
  // Eight tab stops, Mono in the Display dialog, then Save options.
  Result r = d.run("Alt+O t 8 Alt+O d Alt+M Enter Alt+O s Alt+F4");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(d.exists("MENU/Corvanda.cfg"));
  std::string b = d.read("MENU/Corvanda.cfg");
  ASSERT_EQ(b.size(), 227u);
  EXPECT_EQ(b.substr(0, 15), std::string("  Version 1.00\0", 15));
  EXPECT_EQ(b[20], 8);
  EXPECT_EQ(b[21], 0);
  EXPECT_EQ(b[15], 1);
  EXPECT_EQ(b.substr(34, 5), std::string("Lpt1\0", 5));
}

TEST(CorvandaDisplay, ColorOnAScreenWithoutColoursBecomesMono) {
  struct Case {
    const char* adapter;
    int video_mode;
    int scheme;  // at offset 15 after Display OK and Save options
  } cases[] = {{"mda", 7, 1}, {"cga", 2, 1}, {"cga", 3, 0}, {"vga", 3, 0}};
  for (const Case& c : cases) {
    Drive d;
    Machine m;
    m.adapter = c.adapter;
    m.video_mode = c.video_mode;
    Result r = d.run("Alt+O d Enter Alt+O s Alt+F4", {}, m);
    EXPECT_EQ(r.status, 0) << c.adapter << c.video_mode << r.err;
    std::string b = d.read("MENU/Corvanda.cfg");
    ASSERT_EQ(b.size(), 227u) << c.adapter << c.video_mode;
    EXPECT_EQ(int(b[15]), c.scheme) << c.adapter << c.video_mode;
  }
}

TEST(CorvandaOptions, FileIsReadOrDroppedByItsStamp) {
  struct Case {
    const char* name;
    std::string bytes;
    bool kept;
    const char* tabs;
  } cases[] = {
      {"valid", ValidOptions(8), true, "Tabs (8)"},
      {"valid, longer", ValidOptions(6) + std::string(40, 'x'), true, "Tabs (6)"},
      {"valid stamp, short", ValidOptions(8).substr(0, 21), true, "Tabs (8)"},
      {"valid stamp, tab width no item gives", ValidOptions(7), true, "Tabs (4)"},
      {"other version", "  Version 1.01" + ValidOptions(8).substr(14), false, "Tabs (4)"},
      {"shorter than the stamp", "  Vers", false, "Tabs (4)"},
      {"junk", std::string("\xff\x00\x13junk\x80\x81", 9) + std::string(300, '\x7f'), false,
       "Tabs (4)"},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write("MENU/Corvanda.cfg", c.bytes);
    Result r = d.run("Alt+O");
    EXPECT_EQ(d.exists("MENU/Corvanda.cfg"), c.kept) << c.name;
    ASSERT_FALSE(r.screens.empty()) << c.name << r.err;
    EXPECT_TRUE(r.last().contains(c.tabs)) << c.name;
  }
}

TEST(CorvandaDisplay, DialogFitsTheAdapter) {
  auto dialog = [](const char* adapter) {
    Drive d;
    Machine m;
    m.adapter = adapter;
    Result r = d.run("Alt+O d", {}, m);
    EXPECT_FALSE(r.screens.empty()) << adapter << r.err;
    return r.screens.empty() ? Screen{} : r.last();
  };
  Screen vga = dialog("vga"), ega = dialog("ega"), cga = dialog("cga"), mda = dialog("mda");
  ASSERT_TRUE(vga.contains("Colors"));
  EXPECT_TRUE(vga.contains("Lines") && vga.contains("25") && vga.contains("43") &&
              vga.contains("50"));
  EXPECT_FALSE(vga.contains("Snowy"));
  EXPECT_TRUE(ega.contains("Lines") && ega.contains("43"));
  EXPECT_FALSE(ega.contains("50"));
  EXPECT_FALSE(ega.contains("Snowy"));
  for (const Screen* s : {&cga, &mda}) {
    EXPECT_FALSE(s->contains("Lines"));
    EXPECT_TRUE(s->contains("Snowy"));
    int vga_col, col;
    EXPECT_EQ(s->find("Colors", &col), vga.find("Colors", &vga_col));
    EXPECT_EQ(col, vga_col + 8);  // the Colors group moves into the place of Lines
  }
}

TEST(CorvandaDisplay, RowsFollowTheDialogAndComeBackAtTheEnd) {
  // "~43" and "~50" by their hot digits.
  for (auto [key, rows] : {std::pair{"Alt+4", 43}, std::pair{"Alt+5", 50}}) {
    Drive d;
    Result r = d.run(std::string("Alt+O d ") + key + " Enter Alt+F4");
    EXPECT_EQ(r.status, 0) << key << r.err;
    // The application window goes on covering the whole screen.
    std::string header = "rows=" + std::to_string(rows);
    bool menu_on_rows = false;
    for (const Screen& s : r.screens)
      menu_on_rows |= s.header.find(header) != std::string::npos && int(s.rows.size()) == rows &&
                      s.rows[size_t(rows - 1)].find("00:00") != std::string::npos;
    EXPECT_TRUE(menu_on_rows) << key;
    EXPECT_NE(r.last().header.find("rows=25"), std::string::npos) << key;
  }
}

TEST(CorvandaDisplay, AMaximisedDocumentFollowsTheNewRows) {
  Drive d;
  d.write("NOTES.TXT", "notes\n");
  // The maximise box of the large document window, then 50 lines and back to 25.
  Result r = d.run("Click(75,2) Alt+O d Alt+5 Enter Alt+O d Alt+2 Enter", {"NOTES.TXT"});
  ASSERT_GE(r.screens.size(), 3u) << r.err;
  // Once maximised, the document's bottom frame lies just above the status bar.
  bool on_50 = false;
  for (size_t i = 1; i < r.screens.size(); ++i) {
    const Screen& s = r.screens[i];
    int rows = int(s.rows.size());
    on_50 |= rows == 50;
    EXPECT_NE(s.rows[size_t(rows - 2)].find("◄"), std::string::npos) << s.header << r.log;
  }
  EXPECT_TRUE(on_50);
}

// In a terminal of 25 rows, 43 lines are refused with the menu and the document still
// on the screen behind the message, and the screen keeps its rows.
TEST(CorvandaDisplayInATerminal, LinesItCannotShowAreRefusedOverTheScreenAsItWas) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  qtest::TmuxPane pane(80, 25);
  Drive d;
  d.write("NOTES.TXT", "notes in the document\r\n");
  qtest::write_file(d.machine_file(), "[machine]\nclock = virtual\ndisplay = terminal\n"
                                      "[drives]\nC = " + d.root + "\ncurrent = C\n");
  ASSERT_TRUE(pane.start("cd '" + d.root + "'\nQUENDAL_MACHINE='" + d.machine_file() +
                         "' LC_ALL=C.UTF-8 '" + d.host("MENU/CORVANDA") + "' NOTES.TXT\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text("notes in the document")) << pane.capture();
  pane.keys("M-o");
  ASSERT_TRUE(pane.wait_for_text("Display...")) << pane.capture();
  pane.keys("d");
  ASSERT_TRUE(pane.wait_for_text("Lines")) << pane.capture();
  pane.keys("M-4");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("too small for 43 lines")) << pane.capture();
  std::string shown = pane.capture();
  EXPECT_NE(shown.find("Duduvu Revide Vodi"), std::string::npos) << shown;
  EXPECT_NE(shown.find("notes in the document"), std::string::npos) << shown;
  pane.keys("Enter");
  ASSERT_TRUE(qtest::TmuxPane::wait_for([&] { return pane.capture().find("too small") == std::string::npos; }));
  shown = pane.capture();
  EXPECT_NE(shown.find("notes in the document"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Duduvu Revide Vodi"), std::string::npos) << shown;
}

TEST(CorvandaDisplay, StatusBarGoesAndComesWithItsCheckBox) {
  // The status bar shows the clock on the last row; "~Status bar" off takes it away,
  // on again brings it back.
  struct Case {
    const char* keys;
    bool status_bar;
  } cases[] = {
      {"Alt+O d Alt+S Enter", false},
      {"Alt+O d Alt+S Enter Alt+O d Alt+S Enter", true},
  };
  for (const Case& c : cases) {
    Drive d;
    Result r = d.run(c.keys);
    ASSERT_FALSE(r.screens.empty()) << c.keys << r.err;
    const std::string& last_row = r.last().rows.back();
    EXPECT_EQ(last_row.find("00:00") != std::string::npos, c.status_bar) << c.keys << last_row;
  }
}

TEST(CorvandaWindowMenu, EmptyWithoutDocuments) {
  Drive d;
  Result r = d.run("Alt+W");
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_FALSE(r.last().contains("Close all"));
  EXPECT_FALSE(r.last().contains("More Windows"));
}

// The windows are listed bottom first; the focused one is on top, so with ten open it
// is the one left out and the menu opens on "More Windows...".
TEST(CorvandaWindowMenu, NineWindowsThenMoreWindows) {
  Drive d;
  for (int i = 0; i < 10; ++i) d.write("DOCS/DOC" + std::to_string(i) + ".TXT", "text\n");
  Machine m;
  m.attributes = true;
  // The session starts on DOC9, the last one opened; Alt+F6 moves on to DOC0.
  Result r = d.run("Alt+F6 Alt+W", {"C:\\DOCS\\*.TXT"}, m);
  ASSERT_FALSE(r.screens.empty()) << r.err;
  const Screen& s = r.last();
  EXPECT_TRUE(s.contains("Close all"));
  for (int i = 1; i <= 9; ++i) {
    std::string entry = std::to_string(i) + ". DOC" + std::to_string(i) + ".TXT";
    EXPECT_TRUE(s.contains(entry)) << entry;
  }
  EXPECT_FALSE(s.contains(". DOC0.TXT"));
  int more_col, one_col;
  int more_row = s.find("More Windows...", &more_col), one_row = s.find("1. DOC1", &one_col);
  ASSERT_GE(more_row, 0);
  ASSERT_GE(one_row, 0);
  EXPECT_EQ(more_row, one_row + 9);
  EXPECT_NE(s.attr(more_col + 2, more_row), s.attr(one_col + 4, one_row));
}

TEST(CorvandaWindowMenu, ChoosingAnEntryFocusesThatWindow) {
  Drive d;
  for (int i = 0; i < 3; ++i) d.write("DOCS/DOC" + std::to_string(i) + ".TXT", "text\n");
  // DOC1 is the first entry once DOC0 has the focus; chosen, it is focused and on top.
  Result r = d.run("Alt+F6 Alt+W 1 Alt+W", {"C:\\DOCS\\*.TXT"});
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_TRUE(r.last().contains("\u221A3. DOC1.TXT"));  // checked: the focused window
  EXPECT_TRUE(r.last().contains(" 1. DOC2.TXT"));
  EXPECT_TRUE(r.last().contains(" 2. DOC0.TXT"));
}

TEST(CorvandaWindowMenu, WindowsDialogListsAllAndFocusesTheChoice) {
  Drive d;
  for (int i = 0; i < 10; ++i) d.write("DOCS/DOC" + std::to_string(i) + ".TXT", "text\n");
  Result r = d.run("Alt+F6 Alt+W m Snap Home Enter Alt+W", {"C:\\DOCS\\*.TXT"});
  ASSERT_FALSE(r.screens.empty()) << r.err;
  const Screen* dialog = nullptr;
  for (const Screen& s : r.screens)
    if (s.contains("Windows") && s.contains("DOC0.TXT") && !s.contains("Close all")) dialog = &s;
  ASSERT_NE(dialog, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(dialog->contains("DOC" + std::to_string(i))) << i;
  // DOC1, chosen, has the focus and so the top place: the menu now leaves it out.
  EXPECT_TRUE(r.last().contains("1. DOC2.TXT"));
  EXPECT_TRUE(r.last().contains("9. DOC0.TXT"));
  EXPECT_FALSE(r.last().contains(". DOC1.TXT"));
}

TEST(CorvandaWindowMenu, CloseAllClosesEveryDocument) {
  Drive d;
  for (int i = 0; i < 3; ++i) d.write("DOCS/DOC" + std::to_string(i) + ".TXT", "text\n");
  Result r = d.run("Alt+F6 Alt+W c", {"C:\\DOCS\\*.TXT"});
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_NE(r.first_with("DOC2.TXT"), nullptr);
  EXPECT_FALSE(r.last().contains("DOC"));
}

}  // namespace
}  // namespace corvanda_test

namespace corvanda_test {
namespace {

TEST(CorvandaDocuments, OpenFocusesAnOpenFileAndNewMakesAnother) {
  Drive d;
  d.write("X.TXT", "ex\n");
  auto open = [](const char* name) {
    return std::string("Alt+F o \"") + name + "\" Enter ";
  };
  // The second time in other case: paths compare without regard to case.
  Result r = d.run(open("x.txt") + open("X.TXT") + "Alt+F n Alt+F n Alt+W");
  ASSERT_FALSE(r.screens.empty()) << r.err;
  const Screen& s = r.last();
  EXPECT_TRUE(s.contains("1. x.txt")) << r.err;  // once, though opened twice
  EXPECT_TRUE(s.contains("2. Unnamed"));
  EXPECT_TRUE(s.contains("3. Unnamed"));
  EXPECT_FALSE(s.contains("4."));
}

}  // namespace
}  // namespace corvanda_test
