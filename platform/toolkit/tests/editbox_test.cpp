// The multi-line edit box: typing, insert and overwrite, wrap, cursor keys, marking,
// the clipboard, undo, reflow, search and replace, and a large text.
#include "platform/toolkit/internal.h"
#include "platform/toolkit/tests/fixture.h"

namespace tk::testing {
namespace {

// Keys queued before run() or a settling call are handled first, and the first phase then sees
// their result. A phase that queues keys must leave checking their effect to the phase after it,
// as the keys are handled once the phase returns. Calls such as send_message and edit_text act at
// once and need no phase.
class EditBoxTest : public ToolkitTest {
 protected:
  Window doc = nullptr;
  // A document window 10 rows by 22 columns at (2, 2): its text area is 20 columns
  // wide, rows 3 to 10, from column 3.
  void SetUp() override {
    // The message system has to be running before a window can be created.
    ToolkitTest::SetUp();
    // Of the 10 rows and 22 columns the frame takes two each, which leaves 8 text rows of 20
    // columns. The page and scroll numbers in the tests below come from these sizes.
    doc = create_window(WindowClass::EditBox, "doc", 2, 2, 10, 22, nullptr, nullptr, nullptr,
                        kVisible | kHasBorder | kHasTitleBar | kMultiLine | kVScrollBar);
    // Typed keys go to the window with the focus, so without this they would not reach doc.
    set_focus(doc);
  }
  // Here r counts rows of the view from 0, not lines of the document. The result is always 20
  // cells, so expected strings are padded with blanks.
  std::string line(int r) { return cells(3, 3 + r, 20); }
  // Both parts count from 1: the start of the document is (1, 1).
  std::pair<int, int> pos() { return {current_line(doc), current_column(doc)}; }
};

TEST_F(EditBoxTest, TypingInsertsAndOverwriteReplaces) {
  host.type("hello world\nsecond");
  host.key(key::kHome);
  host.key(key::kUp);
  host.type("Oh, ");
  phases.push_back([&] {
    EXPECT_EQ(line(0), "Oh, hello world     ");
    EXPECT_EQ(line(1), "second              ");
    EXPECT_EQ(pos(), std::make_pair(1, 5));
    // Column 5 is the fifth text cell, and the text starts at screen column 3, hence 3 + 4.
    EXPECT_EQ(host.screen().cursor_col(), 3 + 4);
    EXPECT_EQ(host.screen().cursor_row(), 3);
    EXPECT_TRUE(text_changed(doc));
    // From here typing overwrites: "AH" takes the place of "he" in columns 5 and 6, and the line
    // keeps its length.
    host.key(key::kIns);
    host.type("AH");
  });
  phases.push_back([&] {
    EXPECT_EQ(line(0), "Oh, AHllo world     ");
    EXPECT_FALSE(insert_mode(doc));
    host.key(key::kEnd);
    host.type("!!");  // at the end of a line overwrite appends
    host.key(key::kDel);  // joins the next line
    // The join gives "world!!second" with the cursor between the two parts, so the backspace takes
    // the second "!" and leaves "world!second".
    host.key(key::kBS);
  });
  phases.push_back([&] {
    EXPECT_EQ(edit_text(doc), "Oh, AHllo world!second");
  });
  run();
}

// Wrap is on without being asked for. The first four words and the blank after them fill exactly
// 20 columns, so "jumps" has to move down. The blank it breaks at becomes the line feed in the
// stored text, not an extra character beside it.
TEST_F(EditBoxTest, WordWrapBreaksAtTheLastBlankBeforeTheEdge) {
  host.type("the quick brown fox jumps");
  phases.push_back([&] {
    EXPECT_EQ(line(0), "the quick brown fox ");
    EXPECT_EQ(line(1), "jumps               ");
    EXPECT_EQ(pos(), std::make_pair(2, 6));
    EXPECT_EQ(edit_text(doc), "the quick brown fox\njumps");
  });
  run();
}

TEST_F(EditBoxTest, WithoutWrapALongLineScrollsSideways) {
  set_word_wrap(doc, false);
  // The 26 letters leave the cursor in column 27. The view shifts just far enough to show that
  // column, so it covers 8 to 27: "h" to "z" and one blank cell for the cursor.
  host.type("abcdefghijklmnopqrstuvwxyz");
  phases.push_back([&] {
    EXPECT_EQ(line(0), "hijklmnopqrstuvwxyz ");
    EXPECT_EQ(edit_text(doc), "abcdefghijklmnopqrstuvwxyz");
    host.key(key::kHome);
  });
  phases.push_back([&] { EXPECT_EQ(line(0), "abcdefghijklmnopqrst"); });
  run();
}

TEST_F(EditBoxTest, TabExpandsToTheNextStop) {
  set_tab_width(8);
  // The tab is typed in column 3 and the next stop is column 9, so six blanks are stored in place
  // of a tab character. "c" lands in column 9 and the cursor in column 10.
  host.type("ab\tc");
  phases.push_back([&] {
    EXPECT_EQ(edit_text(doc), "ab      c");
    EXPECT_EQ(current_column(doc), 10);
  });
  run();
}

// Loaded text keeps its tabs: columns count them to the stop, also when the view
// starts inside one.
TEST_F(EditBoxTest, TabsInLoadedTextCountToTheStopWhenScrolledSideways) {
  set_tab_width(8);
  set_word_wrap(doc, false);
  set_edit_text(doc, "a\tbcdefghijklmnopqrstuvwxyz0123\nx\t\t\tQ");
  host.key(key::kEnd);
  phases.push_back([&] {
    EXPECT_EQ(pos(), std::make_pair(1, 38));
    EXPECT_EQ(line(0), "lmnopqrstuvwxyz0123 ");
    EXPECT_EQ(line(1), "      Q             ") << dump(host);
    host.key(key::kDown);
  });
  phases.push_back([&] {
    EXPECT_EQ(pos(), std::make_pair(2, 26));
    host.key(key::kUp);
  });
  phases.push_back([&] {
    EXPECT_EQ(pos(), std::make_pair(1, 38));  // the column kept across the tabs
    host.key(key::kDown);
    // A sideways move gives up the remembered column. Left goes from 26 to 25, and Up then keeps
    // 25 instead of returning to 38.
    host.key(key::kLeft);
    host.key(key::kUp);
  });
  phases.push_back([&] {
    EXPECT_EQ(pos(), std::make_pair(1, 25));
    host.key(key::kDown);
    host.key(key::kHome);
    host.key(key::kRight);
    host.key(key::kDown);  // no line below: stays
    host.key(key::kUp);
  });
  phases.push_back([&] {
    EXPECT_EQ(pos(), std::make_pair(1, 2));  // the tab's own column: before it
    EXPECT_EQ(line(0), "a       bcdefghijklm");
  });
  run();
}

TEST_F(EditBoxTest, CursorKeysMoveByWordLinePageAndDocument) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + " of text\n";
  set_edit_text(doc, text);
  struct Case {
    KeyCode key;
    int line, col;
  };
  const Case cases[] = {
      {key::kCtrlRight, 1, 6}, {key::kCtrlRight, 1, 8}, {key::kCtrlLeft, 1, 6},
      {key::kEnd, 1, 15},      {key::kDown, 2, 15},     {key::kPgDn, 10, 15},
      {key::kCtrlEnd, 31, 1},  {key::kPgUp, 23, 1},     {key::kCtrlHome, 1, 1},
      {key::kRight, 1, 2},     {key::kHome, 1, 1},
  };
  // This loop is used to build the checks. The keys it queues are dropped again below, since
  // together they would all be handled before the first check ran.
  for (const Case& c : cases) {
    host.key(c.key);
    // The case is captured by value because the check runs after the loop variable is gone.
    phases.push_back([&, c] {
      EXPECT_EQ(pos(), std::make_pair(c.line, c.col)) << "after key " << std::hex << c.key;
    });
  }
  phases.push_back([&] {
    EXPECT_EQ(line(0), "line 1 of text      ") << "back at the top";
  });
  // One key per phase, so each position is seen.
  std::deque<std::function<void()>> checks(phases.begin(), phases.end() - 1);
  auto last = phases.back();
  phases.clear();
  // The keys queued by the loop go here. The stepping function queues them afresh, one at a time.
  host.events.clear();
  std::function<void()> next;
  size_t i = 0;
  // The function puts itself back in the queue after every key. The copies in the queue share i,
  // checks and next by reference, so these locals have to live until run() returns.
  next = [&] {
    // On entry the key queued last time has been handled, so its check is due now. With i at 11 no
    // key is left: check 10 runs, then the final one.
    if (i > 0) checks[i - 1]();
    if (i < std::size(cases)) {
      host.key(cases[i].key);
      ++i;
      phases.push_back(next);
    } else {
      last();
    }
  };
  phases.push_back(next);
  run();
}

TEST_F(EditBoxTest, ShiftArrowsMarkABlockShownSelected) {
  set_edit_text(doc, "alpha beta\ngamma");
  // Ctrl-Right goes to "b" in column 7, where the mark begins. Two steps right reach column 9, and
  // the step down stops at the end of "gamma", column 6.
  host.key(key::kCtrlRight);
  host.key(key::kShiftRight);
  host.key(key::kShiftRight);
  host.key(key::kShiftDown);
  phases.push_back([&] {
    Block b = marked_block(doc);
    EXPECT_EQ(b.begin_line, 1);
    EXPECT_EQ(b.begin_col, 7);
    EXPECT_EQ(b.end_line, 2);
    // The end column is the first one not in the block: "gamma" fills columns 1 to 5. The
    // attribute checks below test the cells on both sides of either end.
    EXPECT_EQ(b.end_col, 6);
    EXPECT_EQ(block_text(doc), "beta\ngamma");
    uint8_t sel = colours().attr(WindowClass::EditBox, kSelect);
    uint8_t norm = colours().attr(WindowClass::EditBox, kStd);
    EXPECT_EQ(attr(3 + 5, 3), norm);
    EXPECT_EQ(attr(3 + 6, 3), sel);
    EXPECT_EQ(attr(3 + 4, 4), sel);
    EXPECT_EQ(attr(3 + 5, 4), norm);
    host.key(key::kLeft);  // a plain move drops the block
  });
  phases.push_back([&] {
    EXPECT_FALSE(marked_block(doc).marked());
    EXPECT_EQ(attr(3 + 6, 3), colours().attr(WindowClass::EditBox, kStd));
  });
  run();
}

TEST_F(EditBoxTest, MouseDragMarksAndClickPlacesTheCursor) {
  set_edit_text(doc, "one two three\nfour");
  host.click(3 + 4, 3);
  phases.push_back([&] {
    EXPECT_EQ(pos(), std::make_pair(1, 5));
    // The press below is on the cell just clicked, so the clock moves on a full second to make it
    // a new single press that can start a mark.
    host.clock_us += 1000000;  // not a double click
    host.press(3 + 4, 3);
    host.drag(3 + 2, 4);
    host.release(3 + 2, 4);
  });
  phases.push_back([&] { EXPECT_EQ(block_text(doc), "two three\nfo"); });
  run();
}

TEST_F(EditBoxTest, AMouseMarkNeverReleasedFollowsTheTextTypedOverIt) {
  set_edit_text(doc, "abcdefghij");
  // The press puts the fixed end of the mark in column 9. After "X" replaces the first eight
  // letters the line has only three, so a remembered column 9 would point past its end. The last
  // drag, to column 2, marks "X" from column 1.
  host.press(3 + 8, 3);
  host.drag(3, 3);       // "abcdefgh" marked
  host.press(2, 4);      // on the frame, still no release
  host.type("X");        // replaces the block: the press's place is gone
  host.drag(3 + 1, 3);
  phases.push_back([&] {
    EXPECT_EQ(edit_text(doc), "Xij");
    EXPECT_EQ(block_text(doc), "X");
    EXPECT_EQ(edit_state_fault(doc), "");
  });
  run();
}

TEST_F(EditBoxTest, JoiningTheLineAboveTheViewKeepsItsFirstRowWhole) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
  set_edit_text(doc, text);
  set_cursor_position(doc, 20, 1);  // "line 13" at the top
  ASSERT_EQ(line(0), "line 13             ");
  mark_block(doc, Block{12, 8, 13, 1});  // the line feed ending "line 12"
  send_message(doc, Msg::Command, ID_CLEAR);
  EXPECT_EQ(line(0), "line 12line 13      ");
  EXPECT_EQ(line(1), "line 14             ");
  EXPECT_EQ(edit_state_fault(doc), "");
}

TEST_F(EditBoxTest, ClipboardCutCopyPasteAndUndoOfDeletedText) {
  set_edit_text(doc, "keep this part");
  // Column 6 is the "t" of "this" and column 11 the "p" of "part", which is not included.
  mark_block(doc, Block{1, 6, 1, 11});  // "this "
  send_message(doc, Msg::Command, ID_CUT);
  EXPECT_EQ(edit_text(doc), "keep part");
  EXPECT_EQ(clipboard_text(), "this ");
  EXPECT_TRUE(can_undo(doc));
  send_message(doc, Msg::Command, ID_UNDO);
  EXPECT_EQ(edit_text(doc), "keep this part");
  // One undo has used up the only deletion recorded.
  EXPECT_FALSE(can_undo(doc));
  set_cursor_position(doc, 1, 15);
  EXPECT_TRUE(paste_from_clipboard(doc));
  EXPECT_EQ(edit_text(doc), "keep this partthis ");
  // Backspaces make one undo.
  host.key(key::kBS);
  host.key(key::kBS);
  host.key(key::kBS);
  run();
  EXPECT_EQ(edit_text(doc), "keep this partth");
  // The three backspaces took the blank, "s" and "i", and a single undo brings them back together.
  send_message(doc, Msg::Command, ID_UNDO);
  EXPECT_EQ(edit_text(doc), "keep this partthis ");
  mark_block(doc, Block{1, 1, 1, 6});
  send_message(doc, Msg::Command, ID_COPY);
  EXPECT_EQ(clipboard_text(), "keep ");
  // Copying drops the mark but leaves the text as it was.
  EXPECT_FALSE(marked_block(doc).marked());
  EXPECT_EQ(edit_text(doc), "keep this partthis ");
}

TEST_F(EditBoxTest, ReadOnlyRefusesChangesWithTheBeep) {
  set_edit_text(doc, "fixed");
  set_attribute(doc, kReadOnly);
  set_clipboard_text("x");
  host.type("ab");
  host.key(key::kDel);
  run();
  EXPECT_EQ(edit_text(doc), "fixed");
  // Two letters and Del give one beep each. The count is read before the paste is tried, so it
  // says nothing of whether a refused paste beeps.
  EXPECT_EQ(host.beeps, 3);
  EXPECT_FALSE(paste_from_clipboard(doc));
  EXPECT_FALSE(text_changed(doc));
}

TEST_F(EditBoxTest, ParagraphReflowFillsLinesToTheWidth) {
  set_edit_text(doc, "first para\n\nshort\nlines that\nshould be joined\ntogether\n\nlast");
  // The cursor is in the second line of the paragraph, but the reflow takes in "short" above it:
  // the paragraph runs from blank line to blank line.
  set_cursor_position(doc, 4, 1);
  send_message(doc, Msg::Command, ID_PARAGRAPH);
  // "short lines that" has 16 columns and "should" would make it 23, so the line breaks there.
  // "together" likewise does not fit after "should be joined". The blank lines stay.
  EXPECT_EQ(edit_text(doc),
            "first para\n\nshort lines that\nshould be joined\ntogether\n\nlast");
  set_cursor_position(doc, 1, 1);
  send_message(doc, Msg::Command, ID_PARAGRAPH);
  EXPECT_EQ(edit_text(doc).substr(0, 12), "first para\n\n") << "a one-line paragraph stays";
}

// Text above the view changes (a paragraph reflowed from its start): the view keeps
// showing the lines it claims, so the cursor's row holds the cursor's line.
TEST_F(EditBoxTest, ChangesAboveTheViewKeepItsLinesInPlace) {
  // "x" and the first row of y's fit one line of 18 columns, so the paragraph loses one line.
  // "zzzz" would make the last row 21 columns wide and stays on its own line, which moves from 12
  // to 11. The cursor ends up behind it, in column 5.
  std::string para = "x\n";
  for (int i = 0; i < 10; ++i) para += "yyyyyyyyyyyyyyyy\n";
  set_edit_text(doc, para + "zzzz\n\nlast");
  set_cursor_position(doc, 12, 1);
  send_message(doc, Msg::Command, ID_PARAGRAPH);
  settle();
  EXPECT_EQ(pos(), std::make_pair(11, 5));
  EXPECT_EQ(line(host.screen().cursor_row() - 3), "zzzz                ") << dump(host);

}

// Eight lines fill the view, so the moves below scroll nothing.
TEST_F(EditBoxTest, TheScrollBarThumbFollowsTheCursorsLine) {
  set_edit_text(doc, std::string(7, '\n'));
  // Column 23 is the right border, where the scroll bar is drawn. The cast is needed because char
  // may be signed, and the comparison with 0xB2 would then fail. A result of -1 means no thumb was
  // found.
  auto thumb_row = [&] {
    for (int r = 4; r <= 9; ++r)  // the track, between the arrows
      if (uint8_t(row(r)[23]) == 0xB2) return r;
    return -1;
  };
  phases.push_back([&] {
    EXPECT_EQ(thumb_row(), 4);
    for (int i = 0; i < 7; ++i) host.key(key::kDown);
  });
  phases.push_back([&] {
    EXPECT_EQ(thumb_row(), 9) << dump(host);
    for (int i = 0; i < 3; ++i) host.key(key::kUp);
  });
  phases.push_back([&] { EXPECT_EQ(thumb_row(), 6); });
  run();
}

TEST_F(EditBoxTest, DraggingTheThumbMovesThroughTheDocument) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\n";
  set_edit_text(doc, text);
  host.press(23, 4);  // the thumb, at the top of the track (rows 4 to 9)
  host.drag(23, 9);
  phases.push_back([&] {
    EXPECT_EQ(pos(), std::make_pair(101, 1));
    host.drag(23, 6);
    host.release(23, 6);
  });
  phases.push_back([&] {
    EXPECT_EQ(pos(), std::make_pair(41, 1));
    EXPECT_EQ(uint8_t(row(6)[23]), 0xB2);
    EXPECT_EQ(line(host.screen().cursor_row() - 3), "line 41             ");
  });
  run();
}

TEST_F(EditBoxTest, TheHorizontalThumbShowsAViewFarRight) {
  Window wide = create_window(WindowClass::EditBox, "wide", 30, 2, 6, 30, nullptr, nullptr, nullptr,
                              kVisible | kHasBorder | kHasTitleBar | kMultiLine | kHScrollBar);
  set_focus(wide);
  set_word_wrap(wide, false);
  set_edit_text(wide, std::string(300, 'a'));
  // The cursor goes to column 301, far beyond the 28 columns the window shows.
  host.key(key::kEnd);
  phases.push_back([&] {
    // The window covers columns 30 to 59. Its right border is 59 and the bar's arrow 58, so the
    // track ends at 57. Row 7 is its bottom border.
    EXPECT_EQ(uint8_t(row(7)[size_t(30 + 27)]), 0xB2) << "at the right end of the track";
  });
  run();
}

TEST_F(EditBoxTest, AWindowSizedToItsFrameKeepsTheTextOffIt) {
  // A height of 2 leaves the title row and the bottom border, with no row for text. Typing must
  // still reach the text without being drawn over the border.
  Window flat = create_window(WindowClass::EditBox, "flat", 30, 2, 2, 20, nullptr, nullptr, nullptr,
                              kVisible | kHasBorder | kHasTitleBar | kMultiLine | kHScrollBar);
  set_focus(flat);
  // The window has to be painted before its bottom row is taken as the pattern to compare with.
  settle();
  std::string frame = cells(30, 3, 20);
  host.type("some text");
  phases.push_back([&] {
    EXPECT_EQ(cells(30, 3, 20), frame);
    EXPECT_EQ(edit_text(flat), "some text");
  });
  run();
}

// The search calls run a dialog and return when it is closed. Keys and phases meant for it must
// therefore be queued before the call.
class SearchTest : public EditBoxTest {};

TEST_F(SearchTest, SearchMarksTheMatchFromTheCursorAndNextGoesOn) {
  set_edit_text(doc, "Find me, then find me again.");
  host.type("find me");
  host.key(key::kEnter);
  search_text(doc);
  EXPECT_EQ(block_text(doc), "Find me") << "case ignored by default";
  EXPECT_EQ(current_column(doc), 1);
  // The first match leaves the cursor at its start, so going on has to begin past it, or column 1
  // would be found again. The second match starts in column 15.
  search_next(doc);
  EXPECT_EQ(current_column(doc), 15);
  EXPECT_EQ(block_text(doc), "find me");
}

TEST_F(SearchTest, NoMatchSaysSoInABox) {
  set_edit_text(doc, "nothing here");
  host.type("absent");
  host.key(key::kEnter);
  // This runs inside search_text, while the message box waits for a key. Its Enter lets the call
  // return.
  phases.push_back([&] {
    EXPECT_TRUE(screen_has("No match found"));
    EXPECT_TRUE(screen_has("Search/Replace Text"));
    host.key(key::kEnter);
  });
  search_text(doc);
  EXPECT_FALSE(marked_block(doc).marked());
}

TEST_F(SearchTest, MatchCaseCarriesOverToReplaceWhichAsksForEachMatch) {
  set_edit_text(doc, "cat Cat cat");
  host.type("cat");
  // With case matched, "Cat" is passed over, so the replacement below asks twice and not three
  // times.
  host.key(alt_key('M'));
  host.key(key::kEnter);
  search_text(doc);
  EXPECT_EQ(current_column(doc), 1);
  // Replace: the search text and the case setting are there already.
  host.key(alt_key('R'));
  host.type("dog");
  host.key(key::kEnter);
  phases.push_back([&] {
    EXPECT_TRUE(screen_has("Replace the text?"));
    host.key('n');  // the first "cat" stays
    phases.push_back([&] {
      EXPECT_TRUE(screen_has("Replace the text?"));
      host.key('y');
    });
  });
  replace_text(doc);
  EXPECT_EQ(edit_text(doc), "cat Cat dog");
}

TEST_F(SearchTest, ReplaceEveryMatchAsksNothing) {
  set_edit_text(doc, "a-b-c-d");
  host.type("-");
  // Tab goes from the search text to the replacement. No phase is queued, so a question about a
  // match would get no answer.
  host.key(key::kTab);
  host.type("+");
  host.key(alt_key('E'));
  host.key(key::kEnter);
  replace_text(doc);
  EXPECT_EQ(edit_text(doc), "a+b+c+d");
}

TEST_F(EditBoxTest, LargeTextKeepsLineNumbersWithoutWalkingIt) {
  std::string big;
  big.reserve(10u << 20);
  while (big.size() < (10u << 20)) big += "The quick brown fox jumps over the lazy dog.\n";
  int lines = int(std::count(big.begin(), big.end(), '\n'));
  // The lines are 44 columns wide in a view of 20. Without wrap, the typed letters are added and
  // no line is broken.
  set_word_wrap(doc, false);
  set_edit_text(doc, big);
  host.key(key::kCtrlEnd);
  host.type("x");
  host.key(key::kCtrlHome);
  host.key(key::kDown);
  host.type("y");
  run();
  EXPECT_EQ(current_line(doc), 2);
  host.starved = false;
  EXPECT_EQ(edit_text_length(doc), big.size() + 2);
  std::string t = edit_text(doc);
  EXPECT_EQ(t.back(), 'x');
  EXPECT_EQ(t.substr(45, 2), "yT");
  send_message(doc, Msg::Keyboard, key::kCtrlEnd, 0);
  // The text ends in a line feed, so there is one more line than there are line feeds. The last
  // one holds the "x".
  EXPECT_EQ(current_line(doc), lines + 1);
}

}  // namespace
}  // namespace tk::testing

namespace tk::testing {
namespace {

TEST_F(ToolkitTest, InsSwitchesTheDocumentAndItsMenuItemTogether) {
  // The item starts checked, in step with the edit box starting in insert mode, and has Ins as its
  // key.
  MenuBar bar{-1, {{"~Options", nullptr, nullptr, -1, 0,
                    {{"~Insert", 21, key::kIns, kToggle | kChecked, "ID_INSERT"}}},
                   {kEndOfBar}}};
  // app_proc records commands in the fixture it finds through the user data, so the window must be
  // given as_user_data().
  Window app = create_window(WindowClass::Application, "A", 0, 0, 25, 80, &bar, nullptr, app_proc,
                             kVisible | kHasBorder | kHasMenuBar, as_user_data());
  Window doc = create_window(WindowClass::EditBox, "d", 2, 2, 8, 30, nullptr, app, nullptr,
                             kVisible | kHasBorder | kMultiLine);
  set_focus(doc);
  host.key(key::kIns);
  run();
  EXPECT_FALSE(insert_mode(doc));
  EXPECT_FALSE(is_checked(bar, 21));
  // Exactly one command may arrive: a second switch would turn insert mode on again. The assertion
  // also guards the index below.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].id, 21);
}

}  // namespace
}  // namespace tk::testing

namespace tk::testing {
namespace {

TEST_F(EditBoxTest, PageKeysMoveTheViewWithTheCursor) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "row " + std::to_string(i) + "\n";
  set_edit_text(doc, text);
  host.key(key::kDown);
  host.key(key::kDown);  // third row of the view
  host.key(key::kPgDn);
  phases.push_back([&] {
    // Both the cursor and the top of the view move by 8 lines, from 3 to 11 and from 1 to 9, so
    // the cursor stays in the third row.
    EXPECT_EQ(current_line(doc), 11);
    EXPECT_EQ(line(0), "row 9               ") << "the view moved a page";
    EXPECT_EQ(host.screen().cursor_row(), 3 + 2) << "the cursor kept its row";
    host.key(key::kPgUp);
  });
  phases.push_back([&] {
    EXPECT_EQ(current_line(doc), 3);
    EXPECT_EQ(line(0), "row 1               ");
  });
  run();
}

}  // namespace
}  // namespace tk::testing
