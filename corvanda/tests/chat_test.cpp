// The chat on the real binary: two document windows over CHAT1 and CHAT2 of the current
// directory, opened after every document is closed.
#include <gtest/gtest.h>

#include "harness.h"

namespace corvanda_test {
namespace {

const char kChat[] = "F10 Right Right Right Enter c";  // Vuviverov, Chat

// A frame from `col` to `col + width - 1` on `row`, the system menu's box after its corner.
bool FrameOn(const Screen& s, int col, int row, int width) {
  std::u32string cells = s.cells(row);
  if (cells.size() < size_t(col + width)) return false;
  char32_t left = cells[size_t(col)], right = cells[size_t(col + width - 1)];
  return (left == U'┌' || left == U'╔') && cells[size_t(col + 1)] == U'≡' &&
         (right == U'┐' || right == U'╗');
}

TEST(CorvandaChat, TwoWindowsOverTheChatFilesOfTheCurrentDirectory) {
  for (bool from_menu : {false, true}) {
    Drive d;
    d.mkdir("WORK");
    d.write("WORK/CHAT2", "two\r\n");
    d.write("CHAT1", "not this one\r\n");  // in the drive's root, not the current directory
    std::vector<std::string> args;
    if (!from_menu) args = {"chat"};
    Result r = d.run(std::string(from_menu ? kChat : "") + " Snap \"hi \" Alt+V", args, {}, "WORK");
    ASSERT_FALSE(r.screens.empty()) << r.err;
    const Screen& s = r.last();
    EXPECT_TRUE(FrameOn(s, 5, 2, 68)) << from_menu;
    EXPECT_TRUE(FrameOn(s, 5, 13, 68)) << from_menu;
    EXPECT_EQ(s.find("CHAT1"), 2);
    EXPECT_EQ(s.find("CHAT2"), 13);
    EXPECT_FALSE(s.contains("not this one"));
    // The second window has the focus: what is typed goes into CHAT2.
    EXPECT_EQ(d.read("WORK/CHAT2"), "hi two\r\n");
    EXPECT_FALSE(d.exists("WORK/CHAT1")) << "nothing written that was not saved";
  }
}

TEST(CorvandaChat, ChangedDocumentsAreAskedAboutBeforeTheChatOpens) {
  Drive d;
  d.write("NOTES.TXT", "old\r\n");
  d.write("CHAT1", "one\r\n");
  // A document, then the chat; again the chat with its first window changed.
  Result r = d.run(std::string("\"new \" ") + kChat + " Snap y Snap Click(10,5) \"more \" " + kChat +
                       " Snap n",
                   {"NOTES.TXT"});
  ASSERT_FALSE(r.screens.empty()) << r.err;
  const Screen* asked = r.first_with("Text changed. Save it?");
  ASSERT_NE(asked, nullptr);
  EXPECT_TRUE(asked->contains("NOTES.TXT"));
  EXPECT_FALSE(asked->contains("CHAT1")) << "the chat comes after the question";
  EXPECT_EQ(d.read("NOTES.TXT"), "new old\r\n");
  bool asked_about_chat = false;
  for (const Screen& s : r.screens)
    if (s.contains("Text changed. Save it?") && s.contains("CHAT1")) asked_about_chat = true;
  EXPECT_TRUE(asked_about_chat);
  // Not saved, so the chat opens again from the file.
  EXPECT_EQ(d.read("CHAT1"), "one\r\n");
  EXPECT_TRUE(r.last().contains("one"));
  EXPECT_FALSE(r.last().contains("more one"));
  EXPECT_FALSE(r.last().contains("NOTES.TXT"));
}

}  // namespace
}  // namespace corvanda_test
