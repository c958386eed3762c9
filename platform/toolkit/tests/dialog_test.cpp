// Dialogs run from records, driven by keys and the mouse: focus order, hot letters,
// Enter and Esc, lists, spin buttons, combo boxes, radio groups, enabling and class
// changes at run time.
#include "platform/toolkit/tests/fixture.h"

namespace tk::testing {
namespace {

using WC = WindowClass;
// A label and the control it names carry the same command, which ties a hot letter on the label to
// its control.
constexpr uint16_t ID_NAME = 42, ID_LIST = 43, ID_PORT = 75, ID_LEFT = 76, ID_COLOR = 63,
                   ID_MONO = 64, ID_REVERSE = 65, ID_TITLE = 59, ID_GO = 85;

// Each control gives column, row, height, width, class, text and command; the trailing 1 on Color
// has it pushed at the start. The tilde stands before the hot letter. Order matters: Tab follows
// it, and the arrows step through the three radio buttons in it.
Dialog make_dialog() {
  return Dialog{
      "TestDB", "Test", -1, -1, 19, 48,
      {{2, 1, 1, 8, WC::Text, "~Filename", ID_NAME, "ID_NAME"},
       {13, 1, 1, 29, WC::EditBox, nullptr, ID_NAME, "ID_NAME"},
       {2, 3, 1, 5, WC::Text, "F~iles", ID_LIST, "ID_LIST"},
       {2, 4, 6, 16, WC::ListBox, nullptr, ID_LIST, "ID_LIST"},
       {20, 3, 1, 3, WC::CheckBox, nullptr, ID_TITLE, "ID_TITLE"},
       {24, 3, 1, 5, WC::Text, "~Title", ID_TITLE, "ID_TITLE"},
       {19, 5, 5, 15, WC::Box, "Colors", 0, "0"},
       {21, 6, 1, 3, WC::RadioButton, nullptr, ID_COLOR, "ID_COLOR", 1},
       {25, 6, 1, 5, WC::Text, "Co~lor", ID_COLOR, "ID_COLOR"},
       {21, 7, 1, 3, WC::RadioButton, nullptr, ID_MONO, "ID_MONO"},
       {25, 7, 1, 4, WC::Text, "~Mono", ID_MONO, "ID_MONO"},
       {21, 8, 1, 3, WC::RadioButton, nullptr, ID_REVERSE, "ID_REVERSE"},
       {25, 8, 1, 7, WC::Text, "~Reverse", ID_REVERSE, "ID_REVERSE"},
       {2, 11, 1, 5, WC::Text, "~Port:", ID_PORT, "ID_PORT"},
       {9, 11, 6, 9, WC::ComboBox, nullptr, ID_PORT, "ID_PORT"},
       {20, 11, 1, 6, WC::Text, "L~eft:", ID_LEFT, "ID_LEFT"},
       {27, 11, 1, 6, WC::SpinButton, nullptr, ID_LEFT, "ID_LEFT"},
       {36, 13, 1, 8, WC::Button, "   ~OK   ", ID_OK, "ID_OK", 1},
       {36, 14, 1, 8, WC::Button, "   ~GO   ", ID_GO, "ID_GO", 1},
       {36, 15, 1, 8, WC::Button, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1}}};
}

struct Note {
  uint16_t id;
  int note;
};
// GoogleTest builds a new fixture for each test, so changes made to d do not carry over to the
// next.
class DialogTest : public ToolkitTest {
 protected:
  Dialog d = make_dialog();
  std::vector<Note> notes;  // what recording_proc saw
  void SetUp() override {
    ToolkitTest::SetUp();
    for (const char* p : {"Lpt1", "Lpt2", "Com1"}) add_list_entry(d, ID_PORT, p);
    set_control_text(d, ID_PORT, "Lpt1");
    // The list counts down, so value v sits at index 80 - v: the selection 80 - 6 = 74 shows 6,
    // and a step up the list is one more.
    for (int v = 80; v >= 0; --v) {
      char s[8];
      std::snprintf(s, sizeof s, "%3d", v);
      add_list_entry(d, ID_LEFT, s);
    }
    set_list_selection(d, ID_LEFT, 80 - 6);
    for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) add_list_entry(d, ID_LIST, f);
  }
  uint16_t focused_command() {
    Window f = focus_window();
    Dialog* dd = f ? dialog_of(f) : nullptr;
    for (Control& c : d.controls)
      if (dd && c.window == f) return c.command;
    return 0xFFFF;
  }
  // A dialog procedure for run_dialog(.., recording_proc, as_user_data()).
  static int16_t recording_proc(Window w, Msg msg, Param p1, Param p2) {
    // A static member has no this, so the fixture is reached through the window's user data;
    // run_dialog must be given as_user_data() along with this procedure. Commands are noted first
    // and then handled as usual, so recording does not change how the dialog behaves.
    if (msg == Msg::Command) fixture_of<DialogTest>(w)->notes.push_back(Note{uint16_t(p1), int(p2)});
    return default_proc(w, msg, p1, p2);
  }
  bool ends(int note, uint16_t id) {
    for (const Note& n : notes)
      if (n.id == id && n.note == note) return true;
    return false;
  }
};

// Each phase notes the focus, presses one key and queues itself again. Nine Tabs lead from the
// field round to it again, the tenth key is Shift+Tab back to Cancel and the eleventh is Esc,
// hence eleven entries in want. The radio group appears only as ID_COLOR, its pushed button.
TEST_F(DialogTest, TabWalksTheControlsInOrderAndARadioGroupIsOneStop) {
  std::vector<uint16_t> seen;
  int tabs = 0;
  std::function<void()> step = [&] {
    seen.push_back(focused_command());
    ++tabs;
    host.key(tabs < 10 ? key::kTab : tabs == 10 ? key::kShiftTab : key::kEsc);
    if (tabs <= 10) phases.push_back(step);
  };
  phases.push_back(step);
  EXPECT_FALSE(run_dialog(d, true, nullptr));
  std::vector<uint16_t> want = {ID_NAME, ID_LIST, ID_TITLE, ID_COLOR,  ID_PORT, ID_LEFT,
                                ID_OK,   ID_GO,   ID_CANCEL, ID_NAME, ID_CANCEL};
  EXPECT_EQ(seen, want);
}

// A key pressed in one phase has taken effect by the next, so each check is nested one deeper than
// its key.
TEST_F(DialogTest, AltHotLetterReachesTheLabelledControl) {
  phases.push_back([&] {
    host.key(alt_key('I'));  // the "F~iles" label: its list
    phases.push_back([&] {
      EXPECT_EQ(focused_command(), ID_LIST);
      host.key(alt_key('T'));  // the "~Title" label: its check box, ticked
      phases.push_back([&] {
        EXPECT_EQ(focused_command(), ID_TITLE);
        EXPECT_TRUE(is_checked(d, ID_TITLE));
        host.key(alt_key('M'));  // "~Mono": pushes that radio button
        phases.push_back([&] {
          EXPECT_TRUE(is_checked(d, ID_MONO));
          EXPECT_FALSE(is_checked(d, ID_COLOR));
          host.key(key::kEnter);  // on a radio button: the dialog's OK
        });
      });
    });
  });
  EXPECT_TRUE(run_dialog(d, true, nullptr));
  EXPECT_TRUE(is_checked(d, ID_TITLE));
  EXPECT_TRUE(is_checked(d, ID_MONO));
}

// All keys are queued up front and played into the open dialog. The title box is ticked and
// Reverse pushed before Esc, so the checks show that run_dialog gives the record its earlier state
// back.
TEST_F(DialogTest, EscCancelsAndPutsTheControlsBackAsTheyWere) {
  host.type("NOTES.TXT");
  host.key(alt_key('T'));
  host.key(alt_key('R'));
  host.key(key::kEsc);
  EXPECT_FALSE(run_dialog(d, true, nullptr));
  EXPECT_FALSE(is_checked(d, ID_TITLE));
  EXPECT_TRUE(is_checked(d, ID_COLOR));
  EXPECT_FALSE(is_checked(d, ID_REVERSE));
  EXPECT_EQ(control_text(d, ID_NAME), "");
}

TEST_F(DialogTest, TypedTextAndChoicesAreReadableAfterOk) {
  host.type("NOTES.TXT");
  host.key(alt_key('E'));  // the spin button
  host.key(key::kUp);      // 80 down to 0: up is one more
  // Two steps up from index 74 reach 72, and 80 - 72 = 8.
  host.key(key::kUp);
  host.key(alt_key('O'));  // the OK button's hot letter presses it
  EXPECT_TRUE(run_dialog(d, true, nullptr));
  EXPECT_EQ(control_text(d, ID_NAME), "NOTES.TXT");
  EXPECT_EQ(80 - list_selection(d, ID_LEFT), 8);
}

// A full field refuses another character with the beep but is typed over in overwrite
// mode; the closed dialog leaves nothing behind for the caller's next step.
TEST_F(DialogTest, AFullFieldTakesTypingOverAndTheEndedDialogLeavesNoCells) {
  set_text_limit(d, ID_NAME, 5);
  // ABCDE fills the field and F is refused with the first beep. Home and Ins let XY replace AB
  // without growing the text, giving XYCDE; at the end Z has nothing to type over, so it beeps
  // again.
  host.type("ABCDEF");
  host.key(key::kHome);
  host.key(key::kIns);
  host.type("XY");
  host.key(key::kEnd);
  host.type("Z");
  host.key(alt_key('O'));
  EXPECT_TRUE(run_dialog(d, true, nullptr));
  EXPECT_EQ(control_text(d, ID_NAME), "XYCDE");
  EXPECT_EQ(host.beeps, 2);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(row(r), std::string(80, ' ')) << dump(host);
}

// In all three situations the first typed character must replace the whole field, so DATA does not
// join onto the text already there.
TEST_F(DialogTest, TypingReplacesTheFieldTextOnOpeningAfterARefillAndOnReturning) {
  set_control_text(d, ID_NAME, "*.*");
  // Enter in the field lists what it names and stays, as a file dialog does.
  auto proc = [](Window w, Msg m, Param p1, Param p2) -> int16_t {
    if (m == Msg::Command && p1 == ID_NAME && p2 == kEditEnter) {
      set_control_text(*dialog_of(w), ID_NAME, "*.TXT");
      // Answering 1 keeps Enter from reaching default_proc, where it would end the dialog as OK.
      return 1;
    }
    return default_proc(w, m, p1, p2);
  };
  host.type("DATA");
  phases.push_back([&] {
    EXPECT_EQ(control_text(d, ID_NAME), "DATA") << "opening";
    host.key(key::kEnter);
    host.type("A.TXT");
    phases.push_back([&] {
      EXPECT_EQ(control_text(d, ID_NAME), "A.TXT") << "after the refill";
      host.key(key::kTab);
      host.key(key::kShiftTab);
      host.type("B.TXT");
      phases.push_back([&] {
        EXPECT_EQ(control_text(d, ID_NAME), "B.TXT") << "coming back by Shift+Tab";
        host.key(alt_key('O'));
      });
    });
  });
  EXPECT_TRUE(run_dialog(d, true, proc));
  EXPECT_EQ(control_text(d, ID_NAME), "B.TXT");
}

// Rows map to entries from the top of the client area: row 1 is B.TXT, selected by Down, and the
// double click on row 2 chooses index 2, C.TXT, which ends the dialog as OK.
TEST_F(DialogTest, ListSelectionNotifiesAndChoosingActsAsOk) {
  phases.push_back([&] {
    host.key(alt_key('I'));
    host.key(key::kDown);
    phases.push_back([&] {
      EXPECT_EQ(list_selection(d, ID_LIST), 1);
      EXPECT_TRUE(ends(kListSelection, ID_LIST));
      EXPECT_TRUE(ends(kEnterFocus, ID_LIST));
      Window list = control_window(d, ID_LIST);
      Rect c = client_rect(list);
      EXPECT_EQ(cells(c.left, c.top + 1, 5), "B.TXT");
      EXPECT_EQ(attr(c.left, c.top + 1), colours().attr(WindowClass::ListBox, kSelect));
      EXPECT_EQ(attr(c.left, c.top), colours().attr(WindowClass::ListBox, kStd));
      host.double_click(c.left + 1, c.top + 2);
    });
  });
  EXPECT_TRUE(run_dialog(d, true, recording_proc, as_user_data()));
  EXPECT_EQ(list_selection(d, ID_LIST), 2);
  EXPECT_TRUE(ends(kListChoose, ID_LIST));
}

// The first Down only opens the list, at Lpt1; two more reach index 2, Com1. The first Enter takes
// that entry and closes the list, and only the second reaches the dialog.
TEST_F(DialogTest, ComboBoxListSetsTheTextAndSpinShowsTheValue) {
  phases.push_back([&] {
    Window spin = control_window(d, ID_LEFT);
    EXPECT_EQ(cells(window_rect(spin).left, window_rect(spin).top, 3), "  6");
    host.key(alt_key('P'));
    host.key(key::kDown);  // opens the list
    phases.push_back([&] {
      EXPECT_TRUE(screen_has("Lpt2"));
      host.key(key::kDown);
      host.key(key::kDown);
      host.key(key::kEnter);
      phases.push_back([&] {
        EXPECT_FALSE(screen_has("Lpt2"));
        EXPECT_EQ(control_text(d, ID_PORT), "Com1");
        host.key(key::kEnter);  // Enter in the field: OK
      });
    });
  });
  EXPECT_TRUE(run_dialog(d, true, nullptr));
  EXPECT_EQ(control_text(d, ID_PORT), "Com1");
}

// Starting at Color, two Downs pass Mono and push Reverse; the third goes round to Color, which
// the last check finds after OK.
TEST_F(DialogTest, ArrowsMoveThroughARadioGroupPushingAsTheyGo) {
  host.key(alt_key('L'));  // Color
  host.key(key::kDown);
  host.key(key::kDown);
  phases.push_back([&] {
    EXPECT_TRUE(is_checked(d, ID_REVERSE));
    EXPECT_FALSE(is_checked(d, ID_MONO));
    EXPECT_FALSE(is_checked(d, ID_COLOR));
    Window r = control_window(d, ID_REVERSE);
    Window c = control_window(d, ID_COLOR);
    EXPECT_EQ(cells(window_rect(r).left, window_rect(r).top, 3), "(\x07)");
    EXPECT_EQ(cells(window_rect(c).left, window_rect(c).top, 3), "( )");
    host.key(key::kDown);  // wraps to the first
    host.key(key::kEnter);
  });
  EXPECT_TRUE(run_dialog(d, true, nullptr));
  EXPECT_TRUE(is_checked(d, ID_COLOR));
}

// The two hot letters must be ignored in silence, while the click on the dimmed button beeps: a
// count of 1 covers both. Once the button is enabled, the same Alt+G gets through and is noted as
// kPressed.
TEST_F(DialogTest, DisabledControlsAreSkippedAndRefused) {
  disable_control(d, ID_GO);
  disable_control(d, ID_LIST);
  phases.push_back([&] {
    Window go = control_window(d, ID_GO);
    EXPECT_EQ(attr(window_rect(go).left + 3, window_rect(go).top) & 0x0F, 0x08) << "dimmed";
    host.key(alt_key('G'));  // nothing
    host.key(alt_key('I'));  // the list's label: nothing either
    host.key(key::kTab);
    phases.push_back([&] {
      EXPECT_EQ(focused_command(), ID_TITLE) << "list skipped";
      host.click(window_rect(control_window(d, ID_GO)).left + 2, window_rect(control_window(d, ID_GO)).top);
      phases.push_back([&] {
        EXPECT_EQ(host.beeps, 1);
        enable_control(d, ID_GO);
        host.key(alt_key('G'));
      });
    });
  });
  run_dialog(d, true, recording_proc, as_user_data());
  EXPECT_TRUE(ends(kPressed, ID_GO));
  EXPECT_FALSE(ends(kPressed, ID_LIST));
}

// GO is neither OK nor Cancel; the true given to end_dialog is what run_dialog returns.
TEST_F(DialogTest, EndDialogFromTheProcedureAcceptsWithAnyButton) {
  host.key(alt_key('G'));
  EXPECT_TRUE(run_dialog(d, true, [](Window w, Msg m, Param p1, Param p2) -> int16_t {
    if (m == Msg::Command && p1 == ID_GO && p2 == kPressed) {
      end_dialog(w, true);
      return 1;
    }
    return default_proc(w, m, p1, p2);
  }));
}

// With the focus in the first field, F1 asks for that control's name; the handler answers false,
// so the dialog's name is asked next. The vector is static because a lambda without captures has
// to reach it, and it is cleared because it outlives a run of the test.
TEST_F(DialogTest, HelpAsksForTheControlThenTheDialog) {
  static std::vector<std::string> asked;
  asked.clear();
  set_help_handler([](Window, const char* topic) {
    asked.push_back(topic);
    return std::string(topic) == "TestDB";
  });
  host.key(key::kF1);
  host.key(key::kEsc);
  run_dialog(d, true, nullptr);
  set_help_handler(nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"ID_NAME", "TestDB"}));
}

}  // namespace
}  // namespace tk::testing

namespace tk::testing {
namespace {

constexpr uint16_t ID_HELPTEXT = 71;

TEST_F(ToolkitTest, TextBoxShowsLinksHighlightedAndReportsClicks) {
  static std::vector<int> clicks;
  clicks.clear();
  Dialog help{"HelpBox", "Topic", -1, -1, 12, 45,
              {{1, 1, 7, 40, WindowClass::TextBox, nullptr, ID_HELPTEXT, "ID_HELPTEXT"},
               {0, 8, 1, 8, WindowClass::Button, "  ~Close ", ID_CANCEL, "ID_CANCEL", 1}}};
  auto proc = [](Window w, Msg m, Param p1, Param p2) -> int16_t {
    if (m == Msg::InitDialog) {
      // InitDialog arrives when the control's window exists and can take its lines.
      Window t = control_window(*dialog_of(w), ID_HELPTEXT);
      for (int i = 0; i < 20; ++i) add_text_line(t, "line " + std::to_string(i) + " see Keys here");
      add_highlight(t, 0, 11, 4);
      add_highlight(t, 15, 11, 4);
    }
    if (m == Msg::Command && p1 == ID_HELPTEXT && (p2 == kTextClick || p2 == kTextDoubleClick)) {
      int line, col;
      if (last_text_click(control_window(*dialog_of(w), ID_HELPTEXT), line, col))
        clicks.push_back(line * 100 + col + (p2 == kTextDoubleClick ? 10000 : 0));
      return 1;
    }
    return default_proc(w, m, p1, p2);
  };
  phases.push_back([&] {
    int r = find_row("line 0 see Keys");
    ASSERT_GE(r, 0);
    int c = find_col("Keys");
    EXPECT_EQ(attr(c, r), colours().attr(WindowClass::TextBox, kHighlight));
    EXPECT_EQ(attr(c - 2, r), colours().attr(WindowClass::TextBox, kStd));
    Window t = control_window(help, ID_HELPTEXT);
    select_highlight(t, 1);  // scrolls down to line 15, drawn selected
    EXPECT_GE(top_line(t), 15 - 5 + 1);
    int r15 = find_row("line 15 see");
    ASSERT_GE(r15, 0);
    EXPECT_EQ(attr(find_col("line 15 see") + 11, r15), colours().attr(WindowClass::TextBox, kSelect));
    // A second on either side of the click keeps it from pairing with another into a double click.
    host.clock_us += 1000000;
    host.click(c, r15);
    host.clock_us += 1000000;
  });
  phases.push_back([&] {
    int r15 = find_row("line 15 see");
    host.double_click(find_col("line 15 see") + 2, r15);
    host.key(key::kEsc);
  });
  run_dialog(help, true, proc);
  // The double click reports a plain click first, which makes three entries with the double one
  // last.
  ASSERT_EQ(clicks.size(), 3u);
  EXPECT_EQ(clicks[0] % 100, 11);
  EXPECT_EQ(clicks[0] / 100, 15);
  EXPECT_EQ(clicks[2], 10000 + 1502);
}

}  // namespace
}  // namespace tk::testing

namespace tk::testing {
namespace {

// The record's fields are changed between two runs without any setter, so run_dialog has to take
// them up afresh on opening. Buttons at columns 2 and 12, each 8 wide, leave the two blanks looked
// for between Yes and No.
TEST_F(ToolkitTest, ARecordFilledInDirectlyShowsItsNewTexts) {
  Dialog d{"MsgBox", nullptr, -1, -1, 7, 24,
           {{1, 1, 1, 20, WindowClass::Text, "first text", 0, "0"},
            {2, 3, 1, 8, WindowClass::Button, "   OK   ", ID_OK, "ID_OK", 1},
            {12, 3, 1, 8, WindowClass::Normal, nullptr, ID_CANCEL, "ID_CANCEL", 1}}};
  host.key(key::kEnter);
  EXPECT_TRUE(run_dialog(d, true, nullptr));
  // The application fills the record in for the next use, as a two-button box.
  d.controls[0].text = "second text";
  d.controls[1].text = "  Yes   ";
  d.controls[2].cls = WindowClass::Button;
  d.controls[2].text = "   No   ";
  phases.push_back([&] {
    EXPECT_TRUE(screen_has("second text"));
    EXPECT_TRUE(screen_has("  Yes   " + std::string(2, ' ') + "   No   "));
    host.key(key::kTab);
    host.key(key::kEnter);
  });
  EXPECT_FALSE(run_dialog(d, true, nullptr)) << "the second button is Cancel";
}

TEST_F(ToolkitTest, ATextRefilledInTheSameBufferIsShownAfresh) {
  // One buffer serves every use of the record: a shorter text lands where the longer
  // one was, so only its contents tell that the record got a new text.
  std::string text = "\xDA\xC4\xC4 a long first text\nits second line";
  Dialog d{"MsgBox", nullptr, -1, -1, 8, 30,
           {{1, 1, 2, 26, WindowClass::Text, text.c_str(), 0, "0"},
            {9, 4, 1, 8, WindowClass::Button, "   OK   ", ID_OK, "ID_OK", 1}}};
  host.key(key::kEnter);
  EXPECT_TRUE(run_dialog(d, true, nullptr));
  const char* place = text.c_str();
  text = " Quit to DOS?";
  // The test rests on this: assigning the shorter string must have kept the buffer, or a changed
  // pointer would be enough to show that the text is new.
  ASSERT_EQ(text.c_str(), place);
  phases.push_back([&] {
    EXPECT_TRUE(screen_has(" Quit to DOS?")) << dump(host);
    EXPECT_FALSE(screen_has("first text"));
    EXPECT_FALSE(screen_has("second line"));
    host.key(key::kEnter);
  });
  EXPECT_TRUE(run_dialog(d, true, nullptr));
}

TEST(AltKeys, EveryDigitAsTheBiosGivesItIsItsOwnHotLetter) {
  // Alt+1 .. Alt+9 are 78h .. 80h, Alt+0 is 81h.
  const char digits[] = "1234567890";
  // Both directions are checked: the BIOS key to its digit, and alt_key from the digit to the same
  // extended code. The digits stand in keyboard order, so index 9 is the 0 key and 78h + 9 = 81h.
  for (int i = 0; i < 10; ++i) {
    screen::KeyPress press{uint8_t(0x78 + i), 0, uint8_t(0x02 + i), screen::kAlt};
    EXPECT_EQ(alt_letter(key_code(press)), digits[i]) << "scan " << std::hex << 0x78 + i;
    EXPECT_EQ(alt_key(digits[i]), extended(uint8_t(0x78 + i))) << digits[i];
  }
}

TEST_F(ToolkitTest, AltDigitPushesTheRadioButtonOfThatHotDigit) {
  Dialog d{"LinesDB", "Lines", -1, -1, 9, 20,
           {{2, 1, 1, 3, WindowClass::RadioButton, nullptr, 66, "ID_25LINES", 1},
            {6, 1, 1, 3, WindowClass::Text, "~25", 66, "ID_25LINES"},
            {2, 2, 1, 3, WindowClass::RadioButton, nullptr, 67, "ID_43LINES"},
            {6, 2, 1, 3, WindowClass::Text, "~43", 67, "ID_43LINES"},
            {2, 3, 1, 3, WindowClass::RadioButton, nullptr, 68, "ID_50LINES"},
            {6, 3, 1, 3, WindowClass::Text, "~50", 68, "ID_50LINES"},
            {5, 5, 1, 8, WindowClass::Button, "   OK   ", ID_OK, "ID_OK", 1}}};
  struct Case {
    uint8_t scan, make;  // Alt with the digit key, as the BIOS gives it
    uint16_t pushed;
  };
  // An accepted dialog keeps its choice, so each run starts from the one before. Opening with 66
  // would prove nothing, as that button is pushed from the outset; as the last case it has to win
  // the push back from 67.
  for (Case c : {Case{0x7C, 0x06, 68}, Case{0x7B, 0x05, 67}, Case{0x79, 0x03, 66}}) {
    // The raw key goes into the event queue without alt_key, so the scan code itself is tested:
    // 7Ch is Alt+5 and finds ~50.
    host.events.push_back(screen::KeyPress{c.scan, 0, c.make, screen::kAlt});
    host.key(key::kEnter);
    EXPECT_TRUE(run_dialog(d, true, nullptr));
    // All three are compared, so a button left pushed beside the new one fails too.
    for (uint16_t id : {66, 67, 68}) EXPECT_EQ(is_checked(d, id), id == c.pushed) << id;
  }
}

}  // namespace
}  // namespace tk::testing
