// Boxes: the message box's size and placement, the keys of its kinds, the
// critical-error box, momentary messages and the slider.
#include "platform/toolkit/tests/fixture.h"

namespace tk::testing {
namespace {

class BoxesTest : public ToolkitTest {
 protected:
  // Climbs from the focused window to its topmost ancestor, which is the open box while one is up;
  // nullptr when nothing has the focus.
  Window box() {
    for (Window w : std::vector<Window>{focus_window()})
      for (Window p = w; p; p = parent(p))
        if (!parent(p)) return p;
    return nullptr;
  }
};

struct Layout {
  const char* title;
  const char* text;
  int buttons;
  int width, height;  // of the whole box
};

class BoxLayoutTest : public BoxesTest, public ::testing::WithParamInterface<Layout> {};

// The checks are queued as a phase first, because the box call returns only once a key closes it.
// For "Short" under "Error", 15 by 7 puts the corner at column 32, row 9, and OK at column 32 + 1
// + 2 = 35, row 9 + 1 + 3 = 13.
TEST_P(BoxLayoutTest, SizedToTextButtonsAndTitleAndCentred) {
  const Layout& c = GetParam();
  phases.push_back([&] {
    Window b = box();
    ASSERT_NE(b, nullptr);
    Rect r = window_rect(b);
    EXPECT_EQ(r.width(), c.width);
    EXPECT_EQ(r.height(), c.height);
    EXPECT_EQ(r.left, (80 - c.width) / 2);
    EXPECT_EQ(r.top, (25 - c.height) / 2);
    // The first button on row height - 4 of the inside, centred.
    int button_row = r.top + 1 + c.height - 4;
    int first_col = r.left + 1 + (c.buttons == 1 ? (c.width - 10) / 2 : (c.width - 20) / 2);
    EXPECT_EQ(cells(first_col, button_row, 8), c.buttons == 1 ? "   OK   " : "  Yes   ") << dump(host);
    if (c.buttons == 2) {
      EXPECT_EQ(cells(first_col + 10, button_row, 8), "   No   ");
    }
    host.key(key::kEsc);
  });
  // yes_no_box is given no title, so the two-button case has nullptr there.
  if (c.buttons == 1)
    message_box(c.title, c.text);
  else
    yes_no_box(c.text);
}

// The third takes its width from the title, 33 + 2 + 4 = 39; the fourth from its 18 character
// line, 18 + 4 = 22, and its height from three lines, 3 + 6 = 9.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxLayoutTest,
    ::testing::Values(Layout{"Error", "Short", 1, 15, 7},        // 9 x 1 + 2 = 11 wide inside
                      Layout{nullptr, " Quit to DOS?", 2, 24, 7},  // 9 x 2 + 2 = 20
                      Layout{"A much longer title than the text", "Hi", 1, 39, 7},
                      Layout{"T", "line one\nline two is longer\nthree", 1, 22, 9}));

// Thirty line feeds count as 31 lines and are held to 15; 100 columns are held to 70. The second
// phase is queued from within the first, so it looks at the second box.
TEST_F(BoxesTest, TextIsCutToTheScreenLessTen) {
  std::string tall;
  for (int i = 0; i < 30; ++i) tall += "line\n";
  std::string wide(100, 'w');
  phases.push_back([&] {
    EXPECT_EQ(window_rect(box()).height(), 25 - 10 + 6);
    host.key(key::kEnter);
    phases.push_back([&] {
      EXPECT_EQ(window_rect(box()).width(), 80 - 10 + 4);
      host.key(key::kEnter);
    });
  });
  message_box("T", tall);
  message_box("T", wide);
}

TEST_F(BoxesTest, CutTextShowsTheFirstLinesAndStopsAtTheBoxEdge) {
  std::string tall;
  for (int i = 0; i < 30; ++i) tall += "line " + std::to_string(i) + "\n";
  phases.push_back([&] {
    EXPECT_TRUE(screen_has("line 14")) << dump(host);
    EXPECT_FALSE(screen_has("line 15"));
    host.key(key::kEnter);
    phases.push_back([&] {
      Rect r = window_rect(box());
      int text_row = r.top + 2;  // inside row 1
      EXPECT_EQ(cells(r.left + 2, text_row, 70), std::string(70, 'w')) << dump(host);
      EXPECT_EQ(row(text_row).find('x'), std::string::npos) << "cut at the text area";
      host.key(key::kEnter);
    });
  });
  message_box("T", tall);
  message_box("T", std::string(70, 'w') + std::string(30, 'x'));
}

// The inner call runs while the outer one still waits on the same record. It must return false at
// once, leaving the outer box to be answered by the y.
TEST_F(BoxesTest, ABoxAskedForWhileItsRecordIsUpIsRefusedWithTheBeep) {
  phases.push_back([&] {
    int beeps = host.beeps;
    EXPECT_FALSE(message_box("Help", "Second box"));
    EXPECT_EQ(host.beeps, beeps + 1);
    EXPECT_FALSE(screen_has("Second box"));
    EXPECT_TRUE(screen_has("Unload Corvanda?")) << "the first box is untouched";
    host.key('y');
  });
  EXPECT_TRUE(yes_no_box("Unload Corvanda?"));
  // Once it is down the record serves the next box again.
  host.key(key::kEnter);
  EXPECT_TRUE(message_box("Note", "Done"));
}

// Each key is queued before the box opens and is read once it is up. Enter alone means yes because
// the focus starts on the first button.
TEST_F(BoxesTest, YesNoAnswersToItsLettersAndEscIsNo) {
  struct Case {
    KeyCode key;
    bool answer;
  };
  for (Case c : {Case{'y', true}, Case{'Y', true}, Case{'n', false}, Case{'N', false},
                 Case{key::kEsc, false}, Case{key::kEnter, true}}) {
    host.key(c.key);
    EXPECT_EQ(yes_no_box("Unload Corvanda?"), c.answer) << c.key;
  }
  // Tab to the second button, then Enter: No.
  host.key(key::kTab);
  host.key(key::kEnter);
  EXPECT_FALSE(yes_no_box("Unload Corvanda?"));
}

TEST_F(BoxesTest, ErrorBoxUsesTheErrorColoursAndMessageBoxHasNoControlBox) {
  phases.push_back([&] {
    Window b = box();
    EXPECT_EQ(window_class(b), WindowClass::ErrorBox);
    Rect r = window_rect(b);
    EXPECT_EQ(attr(r.left + 1, r.top + 2), colours().attr(WindowClass::ErrorBox, kStd));
    EXPECT_TRUE(has_attribute(b, kControlBox));
    host.key(key::kEnter);
    phases.push_back([&] {
      EXPECT_EQ(window_class(box()), WindowClass::MessageBox);
      EXPECT_FALSE(has_attribute(box(), kControlBox));
      host.key(key::kEnter);
    });
  });
  EXPECT_TRUE(error_box("Disk full"));
  EXPECT_TRUE(message_box("Note", "Done"));
  // The record outlives the box, so a one-button use has to leave the slot of the second button as
  // Normal.
  Dialog& d = *box_dialogs().message_box;
  EXPECT_EQ(d.controls[2].cls, WindowClass::Normal) << "second control turned back";
}

// Enter is pressed from the phase; Esc is already queued when the second box opens.
TEST_F(BoxesTest, CriticalErrorBoxRetriesOnOkAndGivesUpOnCancel) {
  phases.push_back([&] {
    EXPECT_TRUE(screen_has("Error accessing drive A"));
    EXPECT_TRUE(screen_has(" Cancel "));
    host.key(key::kEnter);
  });
  EXPECT_TRUE(critical_error_box('A'));
  host.key(key::kEsc);
  EXPECT_FALSE(critical_error_box('A'));
}

TEST_F(BoxesTest, MomentaryMessageStaysUntilClosedAndPutsTheScreenBack) {
  host.screen().write(30, 12, "underneath", 0x1E);
  ASSERT_TRUE(init_message_system(host));  // the screen as found is kept
  // The 15 characters plus a frame cell on each side make 17 by 3.
  Window m = momentary_message("Saving the file", 0x2F);
  Rect r = window_rect(m);
  EXPECT_EQ(r.width(), 17);
  EXPECT_EQ(r.height(), 3);
  EXPECT_EQ(r.left, (80 - 17) / 2);
  EXPECT_EQ(cells(r.left + 1, r.top + 1, 15), "Saving the file");
  EXPECT_EQ(attr(r.left + 1, r.top + 1), 0x2F);
  EXPECT_EQ(attr(r.left, r.top), 0x2F) << "frame too";
  close_window(m);
  // The close takes effect through pending messages, so the old cells are looked for only after
  // those have run.
  dispatch_pending();
  EXPECT_EQ(cells(30, 12, 10), "underneath");
  EXPECT_EQ(attr(30, 12), 0x1E);
}

TEST_F(BoxesTest, SliderShowsProgressAndCancelStopsIt) {
  Window s = slider_box(20, "notes.txt", "Printing");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(screen_has("Printing"));
  EXPECT_TRUE(update_slider(s, 50));
  // Half of a 20 cell bar: ten cells filled, ten not.
  int r = find_row(std::string(10, '\xDB'));
  ASSERT_GE(r, 0);
  EXPECT_NE(row(r).find(std::string(10, '\xDB') + std::string(10, '\xB0')), std::string::npos);
  // The press is only queued here; the next update_slider answers false and the window is gone.
  // Reaching 100 also ends the window, but with true.
  host.key(key::kEnter);  // on " Cancel "
  EXPECT_FALSE(update_slider(s, 60));
  EXPECT_FALSE(is_window(s));
  Window t = slider_box(20, "x", "Printing");
  EXPECT_TRUE(update_slider(t, 100));
  EXPECT_FALSE(is_window(t)) << "done at 100";
}

}  // namespace
}  // namespace tk::testing
