// Memo documents on the real binary: the editing modes chosen in the Options menu, the
// question before a changed document closes, and saving that never loses the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "harness.h"

namespace corvanda_test {
namespace {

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
    const Screen* question = r.first_with("Text changed. Save it?");
    ASSERT_EQ(question != nullptr, c.asked) << c.keys;
    if (question) {
      // The document's title on the line above, in a box without a title of its own.
      int col, row = question->find("Text changed. Save it?", &col);
      ASSERT_GT(row, 0);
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
  EXPECT_EQ(d.read("NEW.TXT"), "hello");
  EXPECT_NE(r.first_with("Unnamed"), nullptr);
}

// Names in the drive's root, hidden ones included.
std::vector<std::string> RootNames(const Drive& d) {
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
  Result r = d.run("Alt+F n \"hello\" Alt+F4 y Esc");
  EXPECT_EQ(r.status, 125) << "the menu goes on" << r.err;
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.last().contains("Unnamed"));
  EXPECT_TRUE(r.last().contains("hello"));
  EXPECT_EQ(r.first_with("was not saved"), nullptr) << "the user chose not to";
}

}  // namespace
}  // namespace corvanda_test
