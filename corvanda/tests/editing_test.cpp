// Editing documents with the mouse, the clipboard and undo on the real binary: whatever
// order they come in, the marked block and the cursor stay inside the text, what is
// shown is the text, and what is saved is what the edits made of it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "harness.h"

namespace corvanda_test {
namespace {

const std::string kLine = "line 1 of doc\twith tab and some words\r\n";

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kLine;
  return s;
}

// The text without its line ends' carriage returns and its last line end.
std::string plain(std::string s) {
  std::erase(s, '\r');
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// A line as a document window shows it: tabs to the next multiple of 4.
std::string shown(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == '\t') out.append(4 - out.size() % 4, ' ');
    else out += c;
  }
  return out;
}

TEST(CorvandaEditing, MarksMadeAcrossEditsStayInsideTheText) {
  // A press and a drag in DOC1 (overwriting), a second press on its frame without a
  // release between, typing over the marked block, then a drag far below the text: the
  // mouse's anchor was left where the deleted block used to end. The Edit menu asks
  // where the marked block is; the block is cut and pasted twice, then Alt+V saves.
  Drive d;
  d.write("DOC1.TXT", kLine);
  d.write("DOC2.TXT", "line 2 of doc\twith tab and some words\r\n");
  Result r = d.run("Alt+O i Press(30,3) Press(4,23) \"hello world \" Drag(41,24) Alt+E Snap "
                   "Esc Esc Shift+Del Shift+Ins Shift+Ins Alt+V",
                   {"DOC1.TXT", "DOC2.TXT"});
  EXPECT_EQ(r.status, 125) << r.err;  // went on until the script ran out
  const Screen* menu = r.first_with("Paragraph");
  ASSERT_NE(menu, nullptr) << r.err;
  EXPECT_TRUE(menu->contains("lhel"));
  // The block from "ine 1" up to "an" gave way to the "h", the rest was typed over; the
  // drag marked what was typed.
  EXPECT_EQ(plain(d.read("DOC1.TXT")), "lhello world hello world ");
}

TEST(CorvandaEditing, CutPasteAndUndoKeepTheViewOnTheText) {
  // A block cut from B.TXT, pasted twice over a mark in A.TXT, undone, marked by keys
  // and by a drag above the window, reflowed and marked again past the end; Ctrl+Home
  // then shows the top of the text, which is saved.
  Drive d;
  d.write("A.TXT", kLine);
  d.write("B.TXT", lines(30));
  Result r = d.run("Press(22,6) Drag(24,19) Release(54,17) Shift+Del Press(33,3) Drag(1,23) "
                   "Shift+Ins Shift+Ins Alt+E u Shift+PgDn Shift+Home Alt+E Alt+E Home "
                   "Alt+E p Drag(17,2) Release(27,5) Shift+PgDn Ctrl+Home Snap Alt+V",
                   {"A.TXT", "B.TXT"});
  EXPECT_EQ(r.status, 125) << r.err;
  EXPECT_EQ(d.read("B.TXT"), lines(30)) << "not saved, so unchanged";
  std::string saved = plain(d.read("A.TXT"));
  ASSERT_GT(saved.size(), kLine.size()) << "the pasted block is in it";
  std::istringstream in(saved);
  std::string line;
  for (int n = 0; n < 6 && std::getline(in, line); ++n) {
    std::string start = shown(line).substr(0, 30);
    EXPECT_TRUE(r.last().contains(start)) << "line " << n + 1 << ": " << start;
  }
}

}  // namespace
}  // namespace corvanda_test
