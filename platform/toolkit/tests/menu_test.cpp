// Menus driven like a user: F10 and Alt, hot letters, accelerators, inactive items,
// toggles, cascades, the mouse.
#include "platform/toolkit/tests/fixture.h"

namespace tk::testing {
namespace {

// Drives a menu bar with simulated keys and mouse actions and checks the drawn cells, the commands
// that arrive and the beeps. A test queues input on the host and pushes closures onto phases;
// run() works the loop, and a later closure sees the screen after the input queued by the one
// before it. The fixture and the application window share one static bar, rebuilt in SetUp, so a
// test may change the bar in place without affecting the next. The File preparation hook finds the
// fixture through the application window's user data.
void prepare_file(Window focused, PullDown*);

// The bar is static because the application window keeps using it through a pointer after this
// call. Assigning the whole value again takes back what an earlier test did to it, such as a
// flipped check mark or a replaced preparation hook.
MenuBar& test_bar() {
  static MenuBar bar;
  // The third pull-down has no title and so no place on the bar; its 24 matches the id of the
  // cascaded Tabs item, which is what ties the two together. The separator counts as an item, so
  // Save is items[3].
  bar = MenuBar{-1,
                {{"~File", prepare_file, "Files and exit", -1, 0,
                  {{"~New", 1, 0, 0, "ID_NEW"},
                   {"~Open...", 0, 0, 0, "ID_OPEN"},
                   {kSeparator},
                   {"Sa~ve", 2, alt_key('V'), kInactive, "ID_SAVE"},
                   {"E~xit", 8, alt_key('X'), 0, "ID_EXIT"}}},
                 {"~Options", nullptr, "Editor options", -1, 0,
                  {{"~Insert", 21, key::kIns, kToggle | kChecked, "ID_INSERT"},
                   {"~Tabs ( )", 24, 0, kCascaded, "ID_TABS"}}},
                 {nullptr, nullptr, nullptr, 24, 0,
                  {{"~2 tab stops", 54, 0, 0, "ID_TAB2"}, {"~8 tab stops", 57, key::kF8, 0, "ID_TAB8"}}},
                 {kEndOfBar}}};
  return bar;
}

class MenuTest : public ToolkitTest {
 protected:
  MenuBar* bar = nullptr;
  Window app = nullptr;
  // What the File menu's preparation saw.
  Window prepared_with = nullptr;
  int prepared_count = 0;
  void SetUp() override {
    ToolkitTest::SetUp();
    bar = &test_bar();
    app = create_window(WindowClass::Application, "Test", 0, 0, 25, 80, bar, nullptr, app_proc,
                        kVisible | kHasBorder | kHasTitleBar | kHasMenuBar | kHasStatusBar |
                            kControlBox | kMovable | kSizable | kMinMaxBox,
                        as_user_data());
    set_focus(app);
  }
 public:
  // A preparation hook gets no pointer to the test, so this takes the fixture from the application
  // window. It is public because the free function prepare_file calls it.
  static void prepare(Window focused) {
    MenuTest* t = fixture_of<MenuTest>(application_window());
    t->prepared_with = focused;
    ++t->prepared_count;
  }

 protected:
  // Keeps arrival order, so comparing the whole vector also shows up a command that came twice or
  // should not have come.
  std::vector<uint16_t> ids() const {
    std::vector<uint16_t> out;
    for (const Command& c : commands) out.push_back(c.id);
    return out;
  }
};

void prepare_file(Window focused, PullDown*) { MenuTest::prepare(focused); }

TEST_F(MenuTest, BarShowsTitlesWithHotLettersAndF10HighlightsTheFirst) {
  phases.push_back([&] {
    // Two blanks stand before File, so its F is in column 3; column 2 gives the title's plain
    // attribute and also shows below whether the title is selected.
    EXPECT_EQ(cells(1, 1, 18), "  File  Options   ");
    uint8_t plain = attr(2, 1), hot = attr(3, 1);
    EXPECT_NE(plain, hot) << "hot letter F drawn apart";
    EXPECT_EQ(attr(4, 1), plain);
    host.key(key::kF10);
  });
  phases.push_back([&] {
    EXPECT_EQ(attr(2, 1), colours().attr(WindowClass::MenuBar, kSelect));
    EXPECT_NE(row(24).find("Files and exit"), std::string::npos) << row(24);
    host.key(key::kRight);
  });
  phases.push_back([&] {
    EXPECT_NE(row(24).find("Editor options"), std::string::npos);
    EXPECT_EQ(attr(2, 1), colours().attr(WindowClass::MenuBar, kStd));
    host.key(key::kEsc);
  });
  phases.push_back([&] {
    EXPECT_EQ(row(24).find("Editor options"), std::string::npos) << "status text cleared";
    EXPECT_EQ(focus_window(), app);
  });
  run();
  EXPECT_TRUE(ids().empty());
}

TEST_F(MenuTest, PullDownDimsInactiveItemsAndRefusesThemWithTheBeep) {
  host.key(alt_key('F'));
  phases.push_back([&] {
    int r = find_row("Sa ve") >= 0 ? find_row("Sa ve") : find_row("Save");
    ASSERT_GE(r, 0);
    int c = int(row(r).find("Save"));
    // Exit is the item after Save, so it is one row down. Column c meets the S of one and the E of
    // the other, neither a hot letter, so the plain attributes are compared.
    uint8_t save = attr(c, r), exit = attr(c, r + 1);
    EXPECT_EQ(save & 0x0F, 0x08) << "inactive item dimmed";
    EXPECT_NE(save, exit);
    EXPECT_NE(row(r).find("Alt+V"), std::string::npos);
    EXPECT_EQ(row(r - 1).substr(size_t(c - 2), 4), "\xC3\xC4\xC4\xC4") << "separator line";
    EXPECT_EQ(prepared_count, 1);
    EXPECT_EQ(prepared_with, app) << "preparation gets the window that had the focus";
    host.key('v');  // hot letter of the inactive item
  });
  phases.push_back([&] {
    EXPECT_EQ(host.beeps, 1);
    EXPECT_TRUE(screen_has("Exit")) << "the pull-down stays open";
    host.key('x');
  });
  run();
  EXPECT_EQ(ids(), std::vector<uint16_t>{8});
  EXPECT_FALSE(screen_has("Exit"));
}

TEST_F(MenuTest, AcceleratorsReachEveryPullDownIncludingTheCascade) {
  host.key(alt_key('X'));
  host.key(alt_key('V'));  // inactive: beep, no command
  host.key(key::kF8);      // in the cascaded pull-down
  host.key(key::kIns);     // toggle: flips the check before the command
  run();
  EXPECT_EQ(ids(), (std::vector<uint16_t>{8, 57, 21}));
  EXPECT_EQ(host.beeps, 1);
  // Insert starts checked in test_bar, so one flip leaves it unchecked.
  EXPECT_FALSE(is_checked(*bar, 21));
  EXPECT_GE(prepared_count, 1) << "preparation runs before the lookup";
}

TEST_F(MenuTest, PreparationCanEnableAnItemBeforeItsAcceleratorIsLookedUp) {
  // Clearing the attributes removes kInactive; without it the same key would beep, as in the test
  // above.
  bar->pulldowns[0].prepare = [](Window, PullDown* pd) { pd->items[3].attributes = 0; };
  host.key(alt_key('V'));
  run();
  EXPECT_EQ(ids(), std::vector<uint16_t>{2});
  EXPECT_EQ(host.beeps, 0);
}

TEST_F(MenuTest, CascadeOpensToTheRightAndArrowsWalkBack) {
  host.key(alt_key('O'));
  host.key('t');
  phases.push_back([&] {
    EXPECT_TRUE(screen_has("2 tab stops"));
    EXPECT_TRUE(screen_has("F8"));
    host.key(key::kLeft);  // closes only the cascade
  });
  phases.push_back([&] {
    EXPECT_FALSE(screen_has("2 tab stops"));
    EXPECT_TRUE(screen_has("Tabs ( )"));
    host.key(key::kRight);  // on the cascaded item: opens it again
  });
  phases.push_back([&] {
    EXPECT_TRUE(screen_has("2 tab stops"));
    // The reopened cascade starts on its first item, so one Down reaches the 8 tab stops and Enter
    // sends 57, not 54.
    host.key(key::kDown);
    host.key(key::kEnter);
  });
  run();
  EXPECT_EQ(ids(), std::vector<uint16_t>{57});
}

TEST_F(MenuTest, ChoosingAToggleFlipsItsCheckMark) {
  host.key(alt_key('O'));
  phases.push_back([&] {
    int r = find_row("Insert");
    ASSERT_GE(r, 0);
    EXPECT_NE(row(r).find("\xFB"), std::string::npos) << "checked";
    host.key(key::kEnter);
  });
  phases.push_back([&] { host.key(alt_key('O')); });
  phases.push_back([&] {
    int r = find_row("Insert");
    EXPECT_EQ(row(r).find("\xFB"), std::string::npos) << "unchecked after choosing";
    host.key(key::kEsc);
    host.key(key::kEsc);
  });
  run();
  EXPECT_EQ(ids(), std::vector<uint16_t>{21});
}

TEST_F(MenuTest, BareAltActivatesTheBarButAltWithAKeyDoesNot) {
  // Alt+X with the modifier presses around it, as a terminal reports them.
  host.events.push_back(screen::ModifierChange{screen::kAlt, 0x38, false});
  host.events.push_back(screen::KeyPress{0x2D, 0, 0x2D, screen::kAlt});
  // The key came between Alt's press and release, so this release must not count as a tap of Alt
  // alone.
  host.events.push_back(screen::ModifierChange{0, 0x38, true});
  phases.push_back([&] {
    EXPECT_EQ(attr(2, 1), colours().attr(WindowClass::MenuBar, kStd)) << "bar not active";
    host.alt_tap();
  });
  phases.push_back([&] {
    EXPECT_EQ(attr(2, 1), colours().attr(WindowClass::MenuBar, kSelect)) << "first title lit";
    host.alt_tap();
  });
  phases.push_back([&] { EXPECT_EQ(attr(2, 1), colours().attr(WindowClass::MenuBar, kStd)); });
  run();
  EXPECT_EQ(ids(), std::vector<uint16_t>{8});
}

TEST_F(MenuTest, MouseOpensATitleAndChoosesAnItem) {
  host.click(3, 1);
  phases.push_back([&] {
    int r = find_row("New");
    ASSERT_GE(r, 0);
    host.click(find_col("New"), r);
  });
  phases.push_back([&] {
    host.click(10, 1);  // Options
  });
  phases.push_back([&] {
    EXPECT_TRUE(screen_has("Insert"));
    host.click(60, 15);  // outside: closes the menu
  });
  phases.push_back([&] { EXPECT_FALSE(screen_has("Insert")); });
  run();
  EXPECT_EQ(ids(), std::vector<uint16_t>{1});
}

}  // namespace
}  // namespace tk::testing

namespace tk::testing {
namespace {

class MenuDragTest : public MenuTest {};

TEST_F(MenuDragTest, PressOnATitleDragAndReleaseOnAnItemChoosesIt) {
  host.press(3, 1);
  phases.push_back([&] {
    int r = find_row("Open...");
    ASSERT_GE(r, 0);
    host.drag(find_col("Open..."), r);
    host.release(find_col("Open..."), r);
  });
  run();
  // One command with the id 0, which is Open's; this is not an empty list.
  EXPECT_EQ(ids(), std::vector<uint16_t>{0});
}

TEST_F(MenuDragTest, AClickOnATitleLeavesThePullDownOpen) {
  host.click(3, 1);
  phases.push_back([&] { EXPECT_TRUE(screen_has("Open...")); });
  run();
  EXPECT_TRUE(ids().empty());
}

}  // namespace
}  // namespace tk::testing
