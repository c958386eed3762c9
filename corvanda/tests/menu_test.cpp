// The menu bar, its accelerators, the quit question and the About box, on the real
// binary.
#include <gtest/gtest.h>

#include "harness.h"

namespace corvanda_test {
namespace {

TEST(CorvandaMenu, FileMenuItemsAcceleratorsAndInactiveItems) {
  Drive d;
  Machine m;
  m.attributes = true;
  Result r = d.run("Alt+F", {}, m);
  ASSERT_FALSE(r.screens.empty()) << r.err;
  const Screen& s = r.last();
  for (const char* item : {"New", "Open...", "Save", "Save as...", "Delete", "Print",
                           "Printer setup...", "Exit", "DOS Shell"})
    EXPECT_TRUE(s.contains(item)) << item;
  EXPECT_FALSE(s.contains("Unload"));  // cut after "DOS ~Shell" in a direct start
  int exit_row = s.find("Exit");
  EXPECT_NE(s.rows[size_t(exit_row)].find("Alt+X"), std::string::npos);
  // Save, Save as, Delete and Print are inactive without a document: dimmed.
  int new_col, save_col;
  int new_row = s.find("New", &new_col), save_row = s.find("Sa", &save_col);
  ASSERT_GE(new_row, 0);
  ASSERT_GE(save_row, 0);
  EXPECT_NE(s.attr(new_col + 1, new_row), s.attr(save_col, save_row));
}

TEST(CorvandaMenu, MenuBarTitles) {
  Drive d;
  Result r = d.run("");
  ASSERT_FALSE(r.screens.empty()) << r.err;
  const Screen& s = r.screens.front();
  EXPECT_TRUE(s.contains("Duduvu Revide Vodi   Version 1.02"));
  int row = s.find("File");
  ASSERT_GE(row, 0);
  size_t at = 0;
  for (const char* title : {"File", "Edit", "Search", "Vuviverov", "Options", "Window", "Help"}) {
    size_t next = s.rows[size_t(row)].find(title, at);
    EXPECT_NE(next, std::string::npos) << title;
    at = next;
  }
}

TEST(CorvandaMenu, AltAloneActivatesTheBarAsF10Does) {
  Machine m;
  m.attributes = true;
  auto file_title_attr = [](const Screen& s) {
    int col, row = s.find("File", &col);
    return row < 0 ? -1 : int(s.attr(col + 1, row));
  };
  Drive d;
  Result alt = d.run("Alt", {}, m), f10 = d.run("F10", {}, m), none = d.run("", {}, m);
  ASSERT_FALSE(alt.screens.empty() || f10.screens.empty() || none.screens.empty());
  EXPECT_NE(file_title_attr(alt.last()), file_title_attr(none.last()));
  EXPECT_EQ(file_title_attr(alt.last()), file_title_attr(f10.last()));
}

TEST(CorvandaMenu, InactiveAcceleratorsBeepAndDoNothing) {
  Drive d;
  Result r = d.run("Alt+P F3");  // Paragraph and Next, inactive without a document
  EXPECT_EQ(r.status, 125) << r.err;
  EXPECT_EQ(r.beeps(), 2);
  EXPECT_EQ(r.first_with("Search Text"), nullptr);
}

TEST(CorvandaMenu, AltVOpensTheToolsMenuWhileSaveIsInactive) {
  Drive d;
  Result r = d.run("Alt+V");
  EXPECT_EQ(r.beeps(), 0);
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_TRUE(r.last().contains("Send file(s) to other computer"));
}

TEST(CorvandaMenu, QuitQuestion) {
  struct Case {
    const char* keys;
    int status;
  } cases[] = {
      {"Alt+X N", 125},        // No: everything stays, the script runs out
      {"Alt+X Esc", 125},
      {"Alt+X Tab Enter", 125}, // Enter on "   No   "
      {"Alt+X Y", 0},
      {"Alt+X Enter", 0},      // Yes has the focus
      {"Alt+F x Y", 0},        // the item by its hot letter
      {"Alt+H a Esc Alt+X Y", 0},  // after the About box, whose longer text must not stay
  };
  for (const Case& c : cases) {
    Drive d;
    Machine m;
    m.screen_text = "C:\\>\n";
    Result r = d.run(c.keys, {}, m);
    EXPECT_EQ(r.status, c.status) << c.keys << r.err;
    const Screen* box = r.first_with(" Quit to DOS?");
    ASSERT_NE(box, nullptr) << c.keys;
    // 2 buttons: 20 columns of text area, a box of 24 by 7, centred.
    int col, row = box->find(" Quit to DOS?", &col);
    EXPECT_EQ(row, 11) << c.keys;
    EXPECT_EQ(col, 30) << c.keys;
    int yes_col, no_col;
    EXPECT_EQ(box->find("  Yes   ", &yes_col), 13);
    EXPECT_EQ(box->find("   No   ", &no_col), 13);
    EXPECT_EQ(no_col - yes_col, 10);
    if (c.status == 0) {
      EXPECT_EQ(r.last().rows[0].substr(0, 4), "C:\\>") << c.keys;  // the screen before the menu
    } else {
      EXPECT_FALSE(r.last().contains("Quit to DOS?")) << c.keys;
      EXPECT_TRUE(r.last().contains("Duduvu Revide Vodi")) << c.keys;
    }
  }
}

TEST(CorvandaMenu, HelpInsideABoxWithoutHelpLeavesTheBox) {
  Drive d;  // no help database beside the program
  Result r = d.run("Alt+X F1 Snap Y");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.first_with("not available"), nullptr);
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[r.screens.size() - 2].contains("Quit to DOS?"));
}

TEST(CorvandaMessageBox, LongLineIsCutAtTheBoxEdge) {
  Drive d;
  const std::string name(64, 'N');  // as long as the name field takes
  Result r = d.run("Alt+F o \"" + name + "\" Enter");
  const std::string text = name + " is missing.";  // 76 characters
  const Screen* s = r.first_with(name.substr(0, 60));
  ASSERT_NE(s, nullptr) << r.err;
  int col, row = s->find(text.substr(0, 70), &col);
  ASSERT_GE(row, 0);
  EXPECT_EQ(col, (80 - 74) / 2 + 2);  // a text area of 80 - 10 columns in a box of 74
  EXPECT_EQ(s->rows[size_t(row)].find("missing"), std::string::npos);
}

TEST(CorvandaMenu, AltF4ClosesWithoutQuestion) {
  Drive d;
  Result r = d.run("Alt+F4");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.first_with("Quit to DOS?"), nullptr);
}

TEST(CorvandaMenu, TabsItemFollowsTabWidth) {
  Drive d;
  Result r = d.run("Alt+O Esc Alt+O t 8 Alt+O");
  ASSERT_NE(r.first_with("Tabs (4)"), nullptr) << r.err;
  EXPECT_TRUE(r.last().contains("Tabs (8)"));
  EXPECT_FALSE(r.last().contains("Tabs (4)"));
}

TEST(CorvandaMenu, AboutBox) {
  Drive d;
  Result r = d.run("Alt+H a");
  const Screen* s = r.first_with("The Dazazu Rodu");
  ASSERT_NE(s, nullptr) << r.err;
  const char* lines[] = {
      "   ┌───────────────────────┐", "   │  Provides more tools  │",
      "   │                       │", "   │   and RAM/memory to   │",
      "   │                       │", "   │  Remote Access users  │",
      "   └───────────────────────┘", "                            ",
      "The easily used SAA/CUA Menu", "interface provides a Chat, an ",
      "Editor, and file transfer", "capability, with online help. "};
  // The title makes the text area 32 wide: a box of 36 by 19 at column 22, row 3; the
  // text starts inside it at column 24, row 5.
  int col, row = s->find("The Dazazu Rodu", &col);
  EXPECT_EQ(row, 3);
  for (int i = 0; i < 12; ++i) {
    if (i == 4 || i == 7) continue;  // a repeat of line 2, and the blank line
    int c;
    EXPECT_EQ(s->find(lines[i], &c), 5 + i) << lines[i];
    EXPECT_EQ(c, 24) << lines[i];
  }
  EXPECT_EQ(s->rows[9].find(lines[4]), s->rows[7].find(lines[2]));
  // The button: inside row 19 - 4 of the box, centred.
  int ok_col;
  EXPECT_EQ(s->find("   OK   ", &ok_col), 4 + (19 - 4));
  EXPECT_EQ(ok_col, 22 + 1 + (36 - 10) / 2);
}

}  // namespace
}  // namespace corvanda_test
