// Windows: placing inside the parent, clipping and z-order, the system menu's move,
// size, minimise, maximise and close, the mouse on frames, focus keys, row switching.
#include "platform/toolkit/tests/fixture.h"

namespace tk::testing {
namespace {

// Moves, sizes, covers, closes and scrolls windows with simulated input and checks their
// rectangles, the focus and the drawn cells. WindowTest makes an application over the whole 25 by
// 80 screen, and doc() adds focused children to it; input is queued, run() works the loop, and
// phases look at the result in between. RowsTest and CursorTest make their own host and so start
// and end the message system themselves. These flags are the style that doc() gives its windows.
constexpr uint32_t kDoc = kVisible | kHasBorder | kHasTitleBar | kShadow | kMovable | kSizable |
                          kControlBox | kMinMaxBox;

class WindowTest : public ToolkitTest {
 protected:
  // A member and not a local of SetUp, because the application window is given its address and
  // goes on using it while the test runs.
  MenuBar bar{-1, {{"~File", nullptr, nullptr, -1, 0, {{"~New", 1, 0, 0, "ID_NEW"}}}, {kEndOfBar}}};
  Window app = nullptr;
  void SetUp() override {
    ToolkitTest::SetUp();
    app = create_window(WindowClass::Application, "App", 0, 0, 25, 80, &bar, nullptr, app_proc,
                        kVisible | kHasBorder | kHasTitleBar | kHasMenuBar | kHasStatusBar |
                            kControlBox | kMinMaxBox | kMovable | kSizable, as_user_data());
  }
  // Positions are screen cells, not offsets in the parent, and height comes before width. A new
  // document takes the focus, so in a test with several the last one made has it.
  Window doc(int col, int row, int h = 10, int w = 40, const char* title = "doc") {
    Window d = create_window(WindowClass::Normal, title, col, row, h, w, nullptr, app, nullptr, kDoc);
    set_focus(d);
    return d;
  }
  static bool same(Rect a, Rect b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

TEST_F(ToolkitTest, AProcedureFindsItsWindowsOwnDataFromCreateOn) {
  struct Seen {
    std::vector<Msg> messages;
  };
  // The procedure captures nothing and tells its two windows apart by their user data alone. The
  // null test covers b, which gets messages from its creation on, before set_user_data.
  auto proc = [](Window w, Msg msg, Param p1, Param p2) -> int16_t {
    if (Seen* seen = user_data_as<Seen>(w)) seen->messages.push_back(msg);
    return default_proc(w, msg, p1, p2);
  };
  Seen first, second;
  Window a = create_window(WindowClass::Normal, "a", 0, 0, 5, 10, nullptr, nullptr, proc, kVisible, &first);
  Window b = create_window(WindowClass::Normal, "b", 20, 0, 5, 10, nullptr, nullptr, proc, kVisible);
  ASSERT_FALSE(first.messages.empty());
  // The pointer given to create_window must be in place before Create is sent, or this message
  // would be lost from the record.
  EXPECT_EQ(first.messages.front(), Msg::Create);
  EXPECT_EQ(user_data(b), nullptr);
  set_user_data(b, &second);
  send_message(a, Msg::Paint);
  send_message(b, Msg::Paint);
  EXPECT_EQ(first.messages.back(), Msg::Paint);
  EXPECT_EQ(second.messages, std::vector<Msg>{Msg::Paint}) << "each window its own";
}

TEST_F(WindowTest, AChildStaysInsideItsParentsClientArea) {
  Window a = doc(2, 1);
  EXPECT_EQ(window_rect(a).top, 2) << "below the menu bar";
  // A window 100 wide and 40 high cannot fit, so it is cut to the client area and moved to its
  // corner.
  Window big = doc(70, 10, 40, 100);
  Rect r = window_rect(big), c = client_rect(app);
  EXPECT_TRUE(same(r, c)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
}

TEST_F(WindowTest, LowerWindowsAreClippedByUpperOnesAndTheirShadows) {
  Window lower = doc(2, 2, 10, 30, "lower");
  Window upper = doc(10, 5, 6, 20, "upper");
  phases.push_back([&] {
    Rect u = window_rect(upper);
    uint8_t before = attr(u.left + 1, u.top + 1);
    // Client row 4 of the lower window is screen row 7, and the 28 marks fill its client width.
    // The upper window begins at column 10, so columns 3 to 9 stay in sight.
    write_client(lower, 0, 4, std::string(28, '#'), 0x4E);
    EXPECT_EQ(cells(3, 7, 7), "#######") << "visible part written";
    EXPECT_EQ(cells(u.left + 1, u.top + 1, 5), "     ") << "covered part left alone";
    EXPECT_EQ(attr(u.left + 1, u.top + 1), before);
    // The shadow: two columns right of the upper window, and the row below it.
    EXPECT_EQ(attr(u.right + 1, u.top + 2), 0x08);
    EXPECT_EQ(attr(u.right + 2, u.bottom), 0x08);
    EXPECT_EQ(attr(u.left + 3, u.bottom + 1), 0x08);
    EXPECT_NE(attr(u.left, u.bottom + 1), 0x08);
    host.click(3, 3);  // a click on the lower window brings it up
  });
  phases.push_back([&] {
    EXPECT_EQ(focus_window(), lower);
    Rect u = window_rect(upper);
    EXPECT_EQ(row(u.top + 1)[size_t(u.left + 1)], ' ') << "the lower window now covers it";
    // The children are kept from bottom to top, so the window brought up is last.
    EXPECT_EQ(children(app).back(), lower);
  });
  run();
}

TEST_F(WindowTest, SystemMenuEnablesByStateAndMovesByKeys) {
  Window d = doc(10, 5);
  host.key(key::kAltMinus);
  phases.push_back([&] {
    int r = find_row("Restore");
    ASSERT_GE(r, 0) << dump(host);
    int c = find_col("Restore");
    EXPECT_EQ(attr(c, r) & 0x0F, 0x08) << "Restore inactive for a normal window";
    EXPECT_NE(row(find_row("Close")).find("Ctrl+F4"), std::string::npos);
    // M starts the move; two steps right and one down take the window from 10, 5 to 12, 6, and
    // Enter settles it.
    host.key('m');
    host.key(key::kRight);
    host.key(key::kRight);
    host.key(key::kDown);
    host.key(key::kEnter);
  });
  phases.push_back([&] {
    EXPECT_EQ(window_rect(d).left, 12);
    EXPECT_EQ(window_rect(d).top, 6);
    EXPECT_EQ(row(6).substr(12, 1), "\xC9") << "frame drawn at the new place";
    host.key(key::kAltMinus);
    host.key('s');
    host.key(key::kLeft);
    host.key(key::kUp);
    host.key(key::kEsc);  // sizing given up: back as it was
  });
  phases.push_back([&] {
    EXPECT_EQ(window_rect(d).width(), 40);
    EXPECT_EQ(window_rect(d).height(), 10);
    host.key(key::kAltMinus);
    host.key('s');
    host.key(key::kLeft);
    host.key(key::kUp);
    host.key(key::kEnter);
  });
  phases.push_back([&] {
    EXPECT_EQ(window_rect(d).width(), 39);
    EXPECT_EQ(window_rect(d).height(), 9);
  });
  run();
}

TEST_F(WindowTest, MinimiseMaximiseAndRestore) {
  // Made first so that there is another window to take the focus when main is minimised.
  Window other = doc(2, 2, 8, 30, "other");
  Window d = doc(10, 5, 10, 40, "main");
  // Taken before anything changes: the same rectangle must come back both from the icon and from
  // the maximised state.
  Rect normal = window_rect(d);
  host.key(key::kAltMinus);
  host.key('n');
  phases.push_back([&] {
    EXPECT_EQ(window_state(d), WindowState::Minimized);
    Rect r = window_rect(d);
    EXPECT_EQ(r.top, client_rect(app).bottom) << "icon on the bottom row of the client area";
    EXPECT_EQ(r.height(), 1);
    EXPECT_NE(row(r.top).find("[main"), std::string::npos);
    EXPECT_EQ(focus_window(), other);
    host.double_click(r.left + 2, r.top);
  });
  phases.push_back([&] {
    EXPECT_EQ(window_state(d), WindowState::Normal);
    EXPECT_TRUE(same(window_rect(d), normal));
    host.key(key::kAltMinus);
    host.key('x');
  });
  phases.push_back([&] {
    EXPECT_EQ(window_state(d), WindowState::Maximized);
    EXPECT_TRUE(same(window_rect(d), client_rect(app)));
    Rect r = window_rect(d);
    EXPECT_EQ(uint8_t(row(r.top)[size_t(r.right - 1)]), 0x12) << "restore box";
    host.click(r.right - 1, r.top);  // the restore box
  });
  phases.push_back([&] { EXPECT_TRUE(same(window_rect(d), normal)); });
  run();
}

TEST_F(WindowTest, MouseDragsTheTitleToMoveAndTheCornerToSize) {
  Window d = doc(10, 5, 10, 30);
  // Five right and three down from a point on the title row: the distance dragged counts, so the
  // window goes from 10, 5 to 15, 8.
  host.press(20, 5);
  host.drag(25, 8);
  host.release(25, 8);
  phases.push_back([&] {
    EXPECT_EQ(window_rect(d).left, 15);
    EXPECT_EQ(window_rect(d).top, 8);
    Rect r = window_rect(d);
    // The corner is read from the rectangle after the move. Dragging it 4 right and 2 up turns a
    // width of 30 into 34 and a height of 10 into 8.
    host.press(r.right, r.bottom);
    host.drag(r.right + 4, r.bottom - 2);
    host.release(r.right + 4, r.bottom - 2);
  });
  phases.push_back([&] {
    EXPECT_EQ(window_rect(d).width(), 34);
    EXPECT_EQ(window_rect(d).height(), 8);
  });
  run();
}

TEST_F(WindowTest, CtrlF4ClosesTheDocumentAltF6WalksAltF4EndsTheLoop) {
  Window a = doc(2, 2, 8, 20, "a");
  Window b = doc(30, 2, 8, 20, "b");
  Window c = doc(50, 10, 8, 20, "c");
  std::vector<Window> seen;
  // The focus is on c, the last one made, so the first step wraps round to a and the third comes
  // back to c, which Ctrl+F4 then closes.
  host.key(key::kAltF6);
  phases.push_back([&] {
    seen.push_back(focus_window());
    host.key(key::kAltF6);
  });
  phases.push_back([&] {
    seen.push_back(focus_window());
    host.key(key::kAltF6);
  });
  phases.push_back([&] {
    seen.push_back(focus_window());
    host.key(key::kCtrlF4);
  });
  phases.push_back([&] {
    EXPECT_FALSE(is_window(c));
    EXPECT_EQ(children(app).size(), 4u) << "menu bar, status bar, a, b";
    host.key(key::kAltF4);
  });
  run();
  EXPECT_EQ(seen, (std::vector<Window>{a, b, c}));
  EXPECT_FALSE(is_window(app)) << "Alt+F4 closed the application and stopped the loop";
  EXPECT_TRUE(phases.empty());
}

TEST_F(WindowTest, F1AsksTheFocusedWindowForItsHelp) {
  // Made directly and not with doc(), which passes no procedure: with app_proc and the fixture as
  // user data its commands land in the same list as the application's.
  Window d = create_window(WindowClass::EditBox, "doc", 2, 2, 8, 30, nullptr, app, app_proc, kDoc,
                           as_user_data());
  set_focus(d);
  host.key(key::kF1);
  phases.push_back([&] {
    set_focus(app);
    host.key(key::kF1);
  });
  phases.push_back([&] { host.key(key::kAltF4); });
  run();
  std::vector<std::pair<Window, uint16_t>> helps;
  for (const Command& c : commands)
    if (c.id == ID_HELP) helps.push_back({c.wnd, c.id});
  // The window in each pair shows who was asked: first the edit box, then the application once it
  // had the focus.
  EXPECT_EQ(helps, (std::vector<std::pair<Window, uint16_t>>{{d, ID_HELP}, {app, ID_HELP}}));
}

TEST_F(WindowTest, SystemMenuOfTheApplicationClosesWithAltF4AndADocumentsWithCtrlF4) {
  Window d = doc(10, 5);
  host.key(key::kAltMinus);
  phases.push_back([&] {
    EXPECT_NE(row(find_row("Close")).find("Ctrl+F4"), std::string::npos);
    host.key('c');  // "~Close" of the document
  });
  phases.push_back([&] {
    EXPECT_FALSE(is_window(d));
    EXPECT_EQ(focus_window(), app);
    host.key(key::kAltMinus);  // now the application's own
  });
  phases.push_back([&] {
    EXPECT_NE(row(find_row("Close")).find("Alt+F4"), std::string::npos);
    int r = find_row("Minimize");
    // Dimmed even though the application was created with kMinMaxBox.
    EXPECT_EQ(attr(find_col("Minimize"), r) & 0x0F, 0x08) << "an application is not minimised";
    host.key(key::kEsc);
  });
  run();
  EXPECT_TRUE(is_window(app));
}

TEST_F(WindowTest, ScrollBarClicksScrollAList) {
  Window list = create_window(WindowClass::ListBox, nullptr, 10, 5, 6, 20, nullptr, app, nullptr,
                              kVisible | kHasBorder | kVScrollBar);
  for (int i = 0; i < 30; ++i) add_text_line(list, "entry " + std::to_string(i));
  set_focus(list);
  Rect r = window_rect(list);
  host.click(r.right, r.bottom - 1);  // the down arrow
  host.clock_us += 1000000;
  phases.push_back([&] {
    EXPECT_EQ(list_selection(list), 1);
    // Four rows show inside the border, so a page takes the selection from 1 to 5, and the top
    // moves to 2 to keep entry 5 on the last row.
    host.click(r.right, r.bottom - 2);  // the track below the thumb: a page
  });
  phases.push_back([&] {
    EXPECT_EQ(list_selection(list), 5);
    EXPECT_EQ(top_line(list), 2);
    EXPECT_EQ(cells(r.left + 1, r.top + 1, 7), "entry 2");
    EXPECT_EQ(uint8_t(row(r.top + 2)[size_t(r.right)]), 0xB2);
    host.click(r.right, r.top + 2);  // on the thumb: nothing moves
  });
  phases.push_back([&] { EXPECT_EQ(list_selection(list), 5); });
  run();
}

TEST_F(WindowTest, DraggingTheThumbMovesTheListWithIt) {
  Window list = create_window(WindowClass::ListBox, nullptr, 10, 5, 12, 20, nullptr, app, nullptr,
                              kVisible | kHasBorder | kVScrollBar);
  for (int i = 0; i < 30; ++i) add_text_line(list, "entry " + std::to_string(i));
  set_focus(list);
  set_list_selection(list, 0);
  Rect r = window_rect(list);  // the track: rows top+2 to bottom-2, eight cells
  // With entry 0 selected the thumb is in the first cell of the track, so the press takes hold of
  // it.
  host.press(r.right, r.top + 2);
  host.drag(r.right, r.bottom - 2);
  phases.push_back([&] {
    EXPECT_EQ(list_selection(list), 29);
    host.drag(r.right, r.top + 5);
    host.release(r.right, r.top + 5);
  });
  phases.push_back([&] {
    // Counting the eight cells from 0, the fourth is 3: 13 * 7 / 29 rounds down to 3, while 12 * 7
    // / 29 still gives 2.
    EXPECT_EQ(list_selection(list), 13);  // the first entry whose thumb is in the fourth cell
    EXPECT_EQ(uint8_t(row(r.top + 5)[size_t(r.right)]), 0xB2);
    host.drag(r.right, r.top + 2);  // the button is up: nothing follows
  });
  phases.push_back([&] { EXPECT_EQ(list_selection(list), 13); });
  run();
}

TEST_F(WindowTest, StatusTextShowsOnTheStatusBar) {
  send_message(app, Msg::AddStatus, text_param("Line:   1  Column:  1"));
  phases.push_back([&] {
    // One blank goes before the text, so its 21 characters take 22 cells.
    EXPECT_EQ(cells(1, 24, 22), " Line:   1  Column:  1");
    EXPECT_EQ(attr(2, 24), colours().attr(WindowClass::StatusBar, kStd));
    send_message(app, Msg::AddStatus, 0);
  });
  phases.push_back([&] { EXPECT_EQ(cells(1, 24, 10), "          "); });
  run();
}

TEST_F(WindowTest, ColourTablesFollowTheClassesAndCanBeReplaced) {
  EXPECT_EQ(&scheme_table(1), &kMonoTable);
  EXPECT_EQ(&scheme_table(2), &kReverseTable);
  EXPECT_EQ(&scheme_table(0), &kColourTable);
  uint8_t mono_bar = kMonoTable.attr(WindowClass::MenuBar, kStd);
  EXPECT_EQ(mono_bar & 0x88, 0) << "mono: no bright or blink bits in plain text";
  set_colours(kMonoTable);
  phases.push_back([&] { EXPECT_EQ(attr(20, 1), mono_bar) << "the bar repainted in mono"; });
  run();
}

// One request for a number of rows on an adapter; switched is both the expected result and whether
// the height changes. Asking for the 25 rows already shown counts as no switch.
struct RowsCase {
  pc::AdapterKind adapter;
  int rows;
  bool switched;
};

// Not built on ToolkitTest, since the host has to be made with the adapter of the case.
class RowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(RowsTest, RowsSwitchOnlyWhereTheAdapterCan) {
  const RowsCase& c = GetParam();
  TestHost host(80, 25, c.adapter);
  ASSERT_TRUE(init_message_system(host));
  Window w = create_window(WindowClass::Normal, "kept", 5, 5, 5, 20, nullptr, nullptr, nullptr,
                           kVisible | kHasBorder | kHasTitleBar);
  dispatch_pending();
  host.screen().set_cursor(7, 3);
  EXPECT_EQ(set_screen_rows(c.rows), c.switched);
  EXPECT_EQ(host.screen().rows(), c.switched ? c.rows : 25);
  EXPECT_EQ(screen_rows(), host.screen().rows());
  EXPECT_NE(host.row_text(5).find("kept"), std::string::npos) << "everything redrawn";
  EXPECT_EQ(host.screen().cursor_col(), 7);
  EXPECT_EQ(host.screen().cursor_row(), 3);
  (void)w;
  // The message system works on the local host, so it has to end before the host goes out of
  // scope.
  end_message_system();
}

INSTANTIATE_TEST_SUITE_P(Adapters, RowsTest,
                         ::testing::Values(RowsCase{pc::AdapterKind::VGA, 43, true},
                                           RowsCase{pc::AdapterKind::VGA, 50, true},
                                           RowsCase{pc::AdapterKind::EGA, 43, true},
                                           RowsCase{pc::AdapterKind::EGA, 50, false},
                                           RowsCase{pc::AdapterKind::CGA, 43, false},
                                           RowsCase{pc::AdapterKind::MDA, 50, false},
                                           RowsCase{pc::AdapterKind::VGA, 25, false}));

TEST_F(ToolkitTest, RowsTheDisplayCannotShowGiveAMessageNotABrokenScreen) {
  host.display_rows = 30;
  // There is no run() here, so the answer is queued beforehand: the message is shown and dismissed
  // while set_screen_rows is still under way.
  phases.push_back([&] {
    EXPECT_TRUE(screen_has("too small for 43 lines"));
    host.key(key::kEnter);
  });
  EXPECT_FALSE(set_screen_rows(43));
  EXPECT_EQ(host.screen().rows(), 25);
}

}  // namespace
}  // namespace tk::testing

namespace tk::testing {
namespace {

TEST(CursorTest, ExchangeGivesTheUsersCursorBackAndThenTheToolkitsAgain) {
  TestHost host;
  host.screen().set_cursor(5, 20);
  ASSERT_TRUE(init_message_system(host));
  Window e = create_window(WindowClass::EditBox, "e", 10, 2, 5, 30, nullptr, nullptr, nullptr,
                           kVisible | kHasBorder | kMultiLine);
  set_focus(e);
  dispatch_pending();
  // The edit box is at 10, 2 and its border takes one cell, so the text begins at 11, 3.
  EXPECT_EQ(host.screen().cursor_col(), 11);
  EXPECT_EQ(host.screen().cursor_row(), 3);
  exchange_cursor();  // before running a program: the user's cursor
  EXPECT_EQ(host.screen().cursor_col(), 5);
  EXPECT_EQ(host.screen().cursor_row(), 20);
  host.screen().set_cursor(0, 24);  // the program moved it
  // The exchange also keeps where the program left the cursor, and so the end restores row 24 and
  // not the 20 from the start.
  exchange_cursor();  // back: the toolkit's
  EXPECT_EQ(host.screen().cursor_col(), 11);
  EXPECT_EQ(host.screen().cursor_row(), 3);
  EXPECT_TRUE(host.screen().cursor_shape().visible);
  end_message_system();
  EXPECT_EQ(host.screen().cursor_row(), 24) << "the cursor the program left, as kept for the next run";
}

}  // namespace
}  // namespace tk::testing
