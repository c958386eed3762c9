// Memo documents on the real binary: the editing modes chosen in the Options menu, the
// question before a changed document closes, and saving that never loses the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "harness.h"

namespace corvanda_test {
namespace {

// Each case starts a fresh drive and program, so a mode switched in one cannot reach the next.
// Both modes are on at the start: one pass through Alt+O turns a mode off, a second brings it
// back. The switch comes after Alt+F n, when the document is already open, so a mode read only at
// opening would fail here.
TEST(CorvandaDocuments, OptionsModesReachTheDocumentBeingEdited) {
  struct Case {
    const char* keys;
    const char* shown;
    const char* absent;
  } cases[] = {
      // Insert off: the X types over the a.
      {"Alt+F n \"abc\" Home Alt+O i \"X\"", "Xbc", "Xabc"},
      // Word wrap off: the words stay on one line (wrapped, "eight" starts the next).
      {"Alt+F n Alt+O w \"one two three four five six seven eight nine ten\"", "seven eight",
       nullptr},
      // Both back on: inserting again, wrapping again.
      {"Alt+F n \"abc\" Home Alt+O i Alt+O i \"X\"", "Xabc", nullptr},
      {"Alt+F n Alt+O w Alt+O w \"one two three four five six seven eight nine ten\"", nullptr,
       "seven eight"},
  };
  for (const Case& c : cases) {
    Drive d;
    Result r = d.run(c.keys);
    ASSERT_FALSE(r.screens.empty()) << c.keys << r.err;
    if (c.shown) {
      EXPECT_TRUE(r.last().contains(c.shown)) << c.keys;
    }
    if (c.absent) {
      EXPECT_FALSE(r.last().contains(c.absent)) << c.keys;
    }
  }
}

TEST(CorvandaDocuments, ClosingAChangedDocumentAsksToSaveIt) {
  struct Case {
    const char* keys;  // after the document was opened
    const char* file;  // NOTES.TXT afterwards
    bool asked;
    int status;  // 0: the menu ended, 125: it went on until the script ran out
  } cases[] = {
      {"\"new \" Ctrl+F4 Snap y", "new old\r\n", true, 125},
      {"\"new \" Ctrl+F4 Snap n", "old\r\n", true, 125},
      {"\"new \" Alt+W c Snap y", "new old\r\n", true, 125},    // Close all
      {"\"new \" Alt+F4 Snap y", "new old\r\n", true, 0},        // the application window
      {"\"new \" Alt+X y Snap n", "old\r\n", true, 0},       // Exit
      {"Ctrl+F4", "old\r\n", false, 125},                    // unchanged: no question
      {"Alt+F4", "old\r\n", false, 0},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write("NOTES.TXT", "old\r\n");
    Result r = d.run(c.keys, {"NOTES.TXT"});
    EXPECT_EQ(r.status, c.status) << c.keys << r.err;
    EXPECT_EQ(d.read("NOTES.TXT"), c.file) << c.keys;
    // The box has closed again by the last screen, so it is looked for among all of them; the Snap
    // before the answer records it.
    const Screen* question = r.first_with("Text changed. Save it?");
    ASSERT_EQ(question != nullptr, c.asked) << c.keys;
    if (question) {
      // The document's title on the line above, in a box without a title of its own.
      int col, row = question->find("Text changed. Save it?", &col);
      ASSERT_GT(row, 0);
      // Equal offsets mean that title and question start in the same column. The question's row is
      // known to hold "Text", so a missing title gives npos on one side only and fails.
      EXPECT_EQ(question->rows[size_t(row - 1)].find("NOTES.TXT"),
                question->rows[size_t(row)].find("Text"))
          << c.keys;
      EXPECT_TRUE(question->contains("  Yes   ") && question->contains("   No   ")) << c.keys;
    }
    if (c.status == 125) {
      EXPECT_FALSE(r.last().contains("NOTES.TXT")) << c.keys << ": closed";
    }
  }
}

TEST(CorvandaDocuments, AnUnnamedDocumentIsSavedUnderTheNameChosenOnClosing) {
  Drive d;
  Result r = d.run("Alt+F n \"hello\" Alt+F4 y \"NEW.TXT\" Enter");
  EXPECT_EQ(r.status, 0) << r.err;
  // A new document has CR LF line ends and no last line break, so one line is saved as its bare
  // five characters.
  EXPECT_EQ(d.read("NEW.TXT"), "hello");
  EXPECT_NE(r.first_with("Unnamed"), nullptr);
}

// Names in the drive's root, hidden ones included.
std::vector<std::string> RootNames(const Drive& d) {
  // directory_iterator gives no fixed order, so the names are sorted before the caller compares
  // them with a written-out list. Directories count too, which is why MENU, made by Drive's
  // constructor, belongs in that list.
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(d.root))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CorvandaDocuments, ASaveThatFailsKeepsTheOldFileAndTheWindow) {
  Drive d;
  d.write("NOTES.TXT", "old\r\n");
  Machine m;
  m.full_disk_kb = 1;  // the new text does not fit
  // full_disk_kb = 1 becomes ulimit -f 2: 1024 bytes in blocks of 512, 2048 if a shell counts in
  // KB. The 3000 characters exceed both.
  const std::string text(3000, 'x');  // well past the limit, in any shell's units
  // Save, then close: the question, Yes, and the save fails again.
  Result r = d.run("Home \"" + text + "\" Alt+V Snap Enter Alt+F4 Snap y Snap Enter", {"NOTES.TXT"}, m);
  EXPECT_EQ(r.status, 125) << "the menu goes on" << r.err;
  EXPECT_EQ(d.read("NOTES.TXT"), "old\r\n");
  EXPECT_EQ(RootNames(d), (std::vector<std::string>{"MENU", "NOTES.TXT"})) << "nothing left over";
  EXPECT_NE(r.first_with("Text changed. Save it?"), nullptr);
  const Screen* failed = r.first_with("NOTES.TXT was not saved.");
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(failed->contains("The disk is full.")) << "the reason";
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.last().contains("NOTES.TXT")) << "the window stays";
  EXPECT_TRUE(r.last().contains("xxxxxxxxxx")) << "with its text";
  EXPECT_FALSE(r.last().contains("was not saved"));
}

TEST(CorvandaDocuments, CancellingTheSaveAsDialogOnClosingKeepsTheDocument) {
  Drive d;
  // The document has no name, so Yes leads to the Save As dialog. Esc there has to call off the
  // close as well as the save, or the text would be lost.
  Result r = d.run("Alt+F n \"hello\" Alt+F4 y Esc");
  EXPECT_EQ(r.status, 125) << "the menu goes on" << r.err;
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.last().contains("Unnamed"));
  EXPECT_TRUE(r.last().contains("hello"));
  EXPECT_EQ(r.first_with("was not saved"), nullptr) << "the user chose not to";
}

// The top-left corner of a window's frame: a corner line, then the system menu's box.
bool FrameAt(const Screen& s, int col, int row) {
  // cells gives one code point for each screen cell, so col is an index and a box character
  // compares as one value. The bound is on col + 1 because two cells are read.
  std::u32string cells = s.cells(row);
  if (size_t(col + 1) >= cells.size()) return false;
  return (cells[size_t(col)] == U'┌' || cells[size_t(col)] == U'╔') && cells[size_t(col + 1)] == U'≡';
}

TEST(CorvandaDocuments, NewWindowsAreStaggeredAndStartAgainAfterAClose) {
  Drive d;
  d.write("B.TXT", "b\r\n");
  std::string keys;
  // Window i, from 0, belongs at (2 + 4i, 2 + 2i), with the row held at 14; after nine places the
  // tenth window is back at (2, 2). Ctrl+F4 closes that one. Going on without a restart would put
  // B.TXT at (6, 4).
  for (int i = 0; i < 10; ++i) keys += "Alt+F n Snap ";
  keys += "Ctrl+F4 Alt+F o \"B.TXT\" Enter";
  Result r = d.run(keys);
  ASSERT_FALSE(r.screens.empty()) << r.err;
  // (30, 16) and (34, 18) are kept inside the client area of 25 rows: row 14.
  const int expected[][2] = {{2, 2},   {6, 4},   {10, 6},  {14, 8},  {18, 10},
                             {22, 12}, {26, 14}, {30, 14}, {34, 14}, {2, 2}};
  // Each window shows up in turn, in the order opened.
  size_t at = 0;
  // at only moves forward, so the places have to turn up in this order. It stays on the screen
  // that matched, which is tried for the next place too; once it reaches the end, the remaining
  // places fail as well.
  for (const auto& place : expected) {
    while (at < r.screens.size() && !FrameAt(r.screens[at], place[0], place[1])) ++at;
    EXPECT_LT(at, r.screens.size()) << "no window at " << place[0] << "," << place[1];
  }
  // After a close the next one starts at (2, 2) again.
  int col = 0;
  EXPECT_EQ(r.last().find("B.TXT", &col), 2);
  EXPECT_TRUE(FrameAt(r.last(), 2, 2));
}

TEST(CorvandaDocuments, ALongLineIsReadWholeAndTheStatusLineFollowsTheCursor) {
  Drive d;
  d.write("LONG.TXT", std::string(200, 'x') + "\r\nnext\r\n");
  Result r = d.run("End Snap Down", {"LONG.TXT"});
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_NE(r.first_with("Line:   1  Column:  1"), nullptr);
  // Columns count from 1, so the place after 200 characters is 201. A line cut at some shorter
  // limit would stop End earlier.
  EXPECT_NE(r.first_with("Line:   1  Column: 201"), nullptr);
  EXPECT_TRUE(r.last().contains("Line:   2  Column:   5") || r.last().contains("Line:   2  Column:  5"));
}

TEST(CorvandaDocuments, UnnamedAsksForANameOnlyTheFirstTime) {
  Drive d;
  // The second Alt+V must write to A.TXT at once: had it opened the dialog again, the last Snap
  // would show it and the file would lack the "!".
  Result r = d.run("Alt+F n \"hi\" Alt+V Snap \"A.TXT\" Enter \"!\" Alt+V Snap");
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_NE(r.first_with("Save As"), nullptr);
  EXPECT_FALSE(r.last().contains("Save As"));
  EXPECT_TRUE(r.last().contains("A.TXT"));
  EXPECT_FALSE(r.last().contains("Unnamed"));
  EXPECT_EQ(d.read("A.TXT"), "hi!");
}

TEST(CorvandaDocuments, SaveAsOverAnotherFileAsksFirst) {
  struct Case {
    const char* answer;
    // B.TXT starts with an LF line end and A.TXT with CR LF, so "a\r\n" shows that the saved text
    // keeps the layout of its own document, not that of the file it replaces.
    const char* b_after;
  } cases[] = {{"n", "old b\n"}, {"Esc", "old b\n"}, {"y", "a\r\n"}};
  for (const Case& c : cases) {
    Drive d;
    d.write("A.TXT", "a\r\n");
    d.write("B.TXT", "old b\n");
    Result r = d.run(std::string("Alt+F a \"B.TXT\" Enter Snap ") + c.answer, {"A.TXT"});
    const Screen* asked = r.first_with("exists. Replace it?");
    ASSERT_NE(asked, nullptr) << c.answer << r.err;
    EXPECT_TRUE(asked->contains("B.TXT exists. Replace it?")) << c.answer;
    EXPECT_EQ(d.read("B.TXT"), c.b_after) << c.answer;
    EXPECT_EQ(d.read("A.TXT"), "a\r\n") << c.answer;
  }
  // Its own file asks nothing.
  Drive d;
  d.write("A.TXT", "a\r\n");
  Result r = d.run("\"x\" Alt+F a \"A.TXT\" Enter", {"A.TXT"});
  EXPECT_EQ(r.first_with("Replace it?"), nullptr);
  EXPECT_EQ(d.read("A.TXT"), "xa\r\n");
}

TEST(CorvandaDocuments, AFailedSaveSaysWhyAndTheTextStaysChanged) {
  struct Case {
    const char* name;
    bool read_only;
    const char* reason;
  } cases[] = {
      {"NODIR\\X.TXT", false, "The directory does not exist."},
      {"RO.TXT", true, "Access denied"},
  };
  for (const Case& c : cases) {
    Drive d;
    if (c.read_only) {
      d.write(c.name, "old\r\n");
      std::filesystem::permissions(d.host(c.name), std::filesystem::perms::owner_read);
    }
    // Ctrl+F4 after the failed Alt+V tests the changed mark: if the failure had cleared it, the
    // window would close without the question.
    Result r = d.run("\"typed\" Alt+V Snap Enter Ctrl+F4 Snap n", {c.name});
    const Screen* failed = r.first_with(std::string(c.name) + " was not saved.");
    ASSERT_NE(failed, nullptr) << c.name << r.err;
    EXPECT_TRUE(failed->contains(c.reason)) << c.name;
    EXPECT_NE(r.first_with("Text changed. Save it?"), nullptr) << c.name << ": still changed";
    // Neither failure may touch the drive: the old bytes stay, and a missing directory is not made
    // to let the save succeed.
    if (c.read_only) EXPECT_EQ(d.read(c.name), "old\r\n");
    else EXPECT_FALSE(d.exists("NODIR"));
  }
}

TEST(CorvandaDocuments, EscInTheSaveQuestionKeepsTheDocumentOpen) {
  const char* closers[] = {"Ctrl+F4", "Alt+F4", "Alt+X y", "Alt+W c",
                           "F10 Right Right Right Enter c"};  // the chat
  for (const char* closer : closers) {
    Drive d;
    d.write("NOTES.TXT", "old\r\n");
    Result r = d.run(std::string("\"new \" ") + closer + " Snap Esc Snap", {"NOTES.TXT"});
    EXPECT_EQ(r.status, 125) << closer << ": the menu goes on" << r.err;
    EXPECT_NE(r.first_with("Text changed. Save it?"), nullptr) << closer;
    EXPECT_TRUE(r.last().contains("new old")) << closer;
    // The fifth closer starts the chat, which must not come up once Esc has refused the close.
    EXPECT_FALSE(r.last().contains("CHAT1")) << closer;
    EXPECT_EQ(d.read("NOTES.TXT"), "old\r\n") << closer;
  }
}

TEST(CorvandaDocuments, DeleteAsksAndRemovesTheFile) {
  for (bool yes : {false, true}) {
    Drive d;
    d.write("NOTES.TXT", "old\r\n");
    Result r = d.run(std::string("Alt+F e Snap ") + (yes ? "y" : "n"), {"NOTES.TXT"});
    EXPECT_NE(r.first_with("Delete NOTES.TXT?"), nullptr) << r.err;
    EXPECT_EQ(d.exists("NOTES.TXT"), !yes);
    EXPECT_EQ(r.last().contains("NOTES.TXT"), !yes) << "the window goes with the file";
  }
}

TEST(CorvandaDocuments, SearchAndReplaceFromTheMenu) {
  Drive d;
  d.write("NOTES.TXT", "one two\r\ntwo three\r\n");
  Result r = d.run(
      "Alt+S s \"two\" Enter Snap F3 Snap Alt+S s \"zzz\" Enter Snap Enter "
      "Ctrl+Home Alt+S r \"two\" Tab \"2\" Alt+E Enter Alt+V",
      {"NOTES.TXT"});
  ASSERT_FALSE(r.screens.empty()) << r.err;
  EXPECT_NE(r.first_with("Line:   1  Column:  5"), nullptr);
  EXPECT_NE(r.first_with("Line:   2  Column:  1"), nullptr);
  EXPECT_NE(r.first_with("No match found"), nullptr);
  EXPECT_EQ(d.read("NOTES.TXT"), "one 2\r\n2 three\r\n");
}

}  // namespace
}  // namespace corvanda_test
