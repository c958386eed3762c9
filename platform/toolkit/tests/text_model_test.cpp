// The edit box's text model on its own: positions kept across every kind of change,
// the line index, undo of deleted text, and search.
#include <gtest/gtest.h>

#include "platform/toolkit/text_model.h"

namespace tk {
namespace {

// The line of an offset, counted the slow way.
int lines_before(const TextModel& m, size_t pos) {
  int n = 0;
  for (size_t i = 0; i < pos; ++i) n += m.at(i) == '\n';
  return n;
}

TEST(TextModel, ChangesMoveTheCursorTheAnchorAndOutsidePlacesWithTheText) {
  struct Case {
    const char* name;
    size_t cursor, anchor, place;  // before; `place` is a line start kept outside
    size_t from, to;
    const char* with;
    const char* text;               // after
    size_t cursor_after, anchor_after, place_after;
  } cases[] = {
      // "ab\ncd\nef": lines start at 0, 3 and 6.
      {"insert before all", 7, 8, 6, 1, 1, "XY\n", "aXY\nb\ncd\nef", 10, 11, 9},
      {"insert at a place leaves it", 3, 3, 3, 3, 3, "Z", "ab\nZcd\nef", 3, 3, 3},
      {"erase around them", 4, 5, 3, 1, 7, "", "af", 1, 1, 1},
      {"erase the line feed above", 7, 8, 6, 5, 6, "", "ab\ncdef", 6, 7, 5},
      {"replace across lines", 8, 0, 6, 2, 4, "-", "ab-d\nef", 7, 0, 5},
      {"erase to the very end", 8, 8, 6, 4, 8, "", "ab\nc", 4, 4, 4},
  };
  for (const Case& c : cases) {
    TextModel m;
    m.assign("ab\ncd\nef");
    m.set_cursor(c.cursor);
    m.set_anchor(c.anchor);
    m.mark(0, 2);
    TextPlace place{c.place, lines_before(m, c.place)};
    TextChange change = m.replace(c.from, c.to, c.with);
    // The model moves its own cursor and anchor; a place kept outside has to be passed through
    // follow with the change that the edit returned.
    m.follow(place, change);
    EXPECT_EQ(m.text(), c.text) << c.name;
    EXPECT_EQ(m.cursor().offset, c.cursor_after) << c.name;
    EXPECT_EQ(m.cursor().line, lines_before(m, m.cursor().offset)) << c.name;
    EXPECT_EQ(m.anchor(), c.anchor_after) << c.name;
    EXPECT_EQ(place.offset, c.place_after) << c.name;
    EXPECT_EQ(place.line, lines_before(m, place.offset)) << c.name;
    EXPECT_EQ(m.lines(), lines_before(m, m.size()) + 1) << c.name;
    EXPECT_FALSE(m.marked()) << c.name << ": an edit drops the mark";
    EXPECT_TRUE(m.changed()) << c.name;
  }
}

TEST(TextModel, LinesAreFoundFromTheNearestKnownPlace) {
  TextModel m;
  std::string text;
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\n";
  m.assign(text);
  m.set_cursor(m.offset_of(30, 3));
  EXPECT_EQ(m.cursor().line, 29);
  EXPECT_EQ(m.substr(m.cursor().offset, 4), "ne 2");
  for (int line : {0, 10, 29, 31, 49, 50}) {
    size_t off = m.line_offset(line, TextPlace{});
    EXPECT_EQ(lines_before(m, off), line) << line;
    EXPECT_EQ(off, m.line_start(off)) << line;
  }
  EXPECT_EQ(m.line_offset(99, TextPlace{}), m.size()) << "clamped to the last (empty) line";
  EXPECT_EQ(m.offset_of(52, 1), m.size());
  EXPECT_EQ(m.offset_of(1, 99), 6u) << "kept on its line";
  EXPECT_EQ(m.previous_line(0), 0u);
  EXPECT_EQ(m.next_line(m.size()), m.size());
}

TEST(TextModel, DeletionsInARowUndoAsOne) {
  TextModel m;
  m.assign("abcdef");
  m.set_cursor(4);
  m.erase(3, 4, true);  // backspace: "d"
  m.erase(2, 3, true);  // "c"
  m.erase(2, 3, true);  // delete: "e"
  EXPECT_EQ(m.text(), "abf");
  ASSERT_TRUE(m.can_undo());
  // The run put c, d and e together though they were removed from both sides of the cursor; they
  // go back at 2, so the cursor ends at 2 + 3 = 5.
  m.undo();
  EXPECT_EQ(m.text(), "abcdef");
  EXPECT_EQ(m.cursor().offset, 5u);
  EXPECT_FALSE(m.can_undo());

  m.erase(0, 1, true);
  m.end_undo_run();  // a typed character between
  m.erase(0, 1, true);
  m.undo();
  EXPECT_EQ(m.text(), "bcdef") << "only the deletion after the typing";
}

TEST(TextModel, UndoAfterTheTextShrankStaysInside) {
  TextModel m;
  m.assign("one two three");
  m.mark(8, 13);
  m.erase_mark();  // "three" kept
  m.replace(0, m.size(), "x");
  // The word was taken from offset 8, but the text is now one character long, so it goes in at the
  // end.
  m.undo();
  EXPECT_EQ(m.text(), "xthree");
  EXPECT_EQ(m.cursor().offset, 6u);
}

TEST(TextModel, SearchFindsFromAPlaceWithOrWithoutCase) {
  TextModel m;
  m.assign("Fox fox FOX");
  EXPECT_EQ(m.find(0, "fox", true), 4u);
  EXPECT_EQ(m.find(1, "fox", false), 4u);
  EXPECT_EQ(m.find(5, "fox", false), 8u);
  EXPECT_EQ(m.find(9, "fox", false), std::string::npos);
  EXPECT_EQ(m.find(99, "fox", false), std::string::npos);
  // An empty pattern is reported as not found, unlike std::string::find, which would give 0.
  EXPECT_EQ(m.find(0, "", false), std::string::npos);
}

}  // namespace
}  // namespace tk
