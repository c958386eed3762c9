// A long session of random keys and mouse actions over menus, documents and dialogs:
// nothing may crash, the focus always names a live window, every edit box keeps its
// cursor, mark and view inside its text, after every step the screen is what a full
// repaint draws (nothing stale, nothing where it does not belong), and once everything
// is closed the screen is exactly what it was before. Presses, drags and releases come
// in any order, as do the clipboard, undo and reflow.
#include <random>

#include "platform/toolkit/internal.h"
#include "platform/toolkit/tests/fixture.h"

namespace tk::testing {
namespace {

// The application window's user data.
struct Session {
  int opened = 0;
  bool rows_switched = false;
};

int16_t random_app_proc(Window w, Msg msg, Param p1, Param p2) {
  Session& session = *user_data_as<Session>(w);
  int& opened = session.opened;
  if (msg == Msg::Command) {
    switch (p1) {
      case 1:
        if (opened < 12) {
          ++opened;
          Window d = create_window(WindowClass::EditBox, "doc", 2 + opened * 3, 2 + opened, 10, 30,
                                   nullptr, w, nullptr,
                                   kVisible | kHasBorder | kHasTitleBar | kShadow | kMovable |
                                       kSizable | kControlBox | kMinMaxBox | kMultiLine |
                                       kVScrollBar | kHScrollBar);
          std::string text = "some text\nto edit here\n\nand a paragraph of words";
          for (int i = 0; i < opened * 3; ++i) text += "\nline\tof a longer text " + std::to_string(i);
          set_edit_text(d, text);
          set_focus(d);
        }
        return 1;
      case 2:
        yes_no_box("Question?");
        return 1;
      case 3:
        session.rows_switched |= set_screen_rows(screen_rows() == 25 ? 43 : 25);
        return 1;
      case 4:
        message_box("Title", "A message\nof two lines");
        return 1;
      default:
        break;
    }
  }
  return default_proc(w, msg, p1, p2);
}

// As an application's Edit menu does before it opens: where is the block, what is in it.
void look_at_block(Window focused, PullDown*) {
  if (!focused || window_class(focused) != WindowClass::EditBox) return;
  Block b = marked_block(focused);
  EXPECT_EQ(b.marked(), !block_text(focused).empty());
  EXPECT_GE(current_line(focused), 1);
}

class RandomSessionTest : public ToolkitTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomSessionTest, SurvivesAndLeavesNoStaleCells) {
  Session session;
  MenuBar random_bar{-1,
                       {{"~File", nullptr, "status", -1, 0,
                         {{"~New", 1, key::kF2, 0, "a"},
                          {"~Ask", 2, 0, 0, "b"},
                          {kSeparator},
                          {"~Rows", 3, 0, 0, "c"},
                          {"Dead", 5, key::kF5, kInactive, "d"}}},
                        {"~Edit", look_at_block, nullptr, -1, 0,
                         {{"~Undo", ID_UNDO, key::kAltBS, 0, "e"},
                          {"~Paragraph", ID_PARAGRAPH, alt_key('P'), 0, "f"},
                          {"Cu~t", ID_CUT, 0, 0, "j"},
                          {"~Copy", ID_COPY, 0, 0, "k"},
                          {"P~aste", ID_PASTE, 0, 0, "l"},
                          {"C~lear", ID_CLEAR, 0, 0, "m"},
                          {"~Find", ID_SEARCH, 0, 0, "n"},
                          {"~Swap", ID_REPLACE, 0, 0, "o"},
                          {"Ne~xt", ID_SEARCHNEXT, 0, 0, "q"},
                          {"~Note", 4, 0, 0, "g"},
                          {"~More", 30, 0, kCascaded, "h"}}},
                        {nullptr, nullptr, nullptr, 30, 0, {{"~Inner", 4, key::kF6, 0, "i"}}},
                        {kEndOfBar}}};
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) host.screen().put(c, r, screen::Cell{uint8_t('a' + (r + c) % 26), uint8_t(r + c)});
  std::vector<screen::Cell> before = host.screen().copy_cells();
  ASSERT_TRUE(init_message_system(host));
  // An application smaller than the screen, so the desktop shows around it.
  Window app = create_window(WindowClass::Application, "App", 3, 1, 20, 70, &random_bar, nullptr,
                             random_app_proc,
                             kVisible | kHasBorder | kHasTitleBar | kHasMenuBar | kHasStatusBar |
                                 kControlBox | kMovable | kSizable,
                             &session);
  set_focus(app);

  std::mt19937 rng(GetParam());
  const KeyCode keys[] = {'a', 'x', ' ', key::kEnter, key::kEsc, key::kTab, key::kShiftTab,
                          key::kUp, key::kDown, key::kLeft, key::kRight, key::kHome, key::kEnd,
                          key::kPgUp, key::kPgDn, key::kCtrlHome, key::kCtrlEnd, key::kBS,
                          key::kDel, key::kIns, key::kF10, key::kF2, key::kF5, key::kF6,
                          alt_key('F'), alt_key('E'), alt_key('P'), key::kAltMinus, key::kCtrlF4,
                          key::kAltF6, key::kShiftRight, key::kShiftDown, key::kShiftDel,
                          key::kCtrlIns, key::kShiftIns, key::kAltBS, 'n', 'y', 'm', 's', 'r', 'o', 'q',
                          key::kShiftLeft, key::kShiftUp, key::kShiftHome, key::kShiftEnd,
                          key::kShiftPgUp, key::kShiftPgDn, key::kCtrlLeft, key::kCtrlRight};
  int steps = 0;
  int first_mismatch = -1;
  std::string mismatch;
  std::string fault;
  host.on_idle = [&] {
    Window f = focus_window();
    ASSERT_TRUE(f == nullptr || is_window(f));
    for (const auto& w : g().windows)
      if (fault.empty() && w->alive && w->cls == WindowClass::EditBox)
        if (std::string why = edit_state_fault(w.get()); !why.empty())
          fault = "step " + std::to_string(steps) + ": " + why;
    std::vector<screen::Cell> shown = host.screen().copy_cells();
    std::string shown_text = dump(host);
    relayout();
    repaint_all();
    if (first_mismatch < 0 && host.screen().copy_cells() != shown) {
      first_mismatch = steps;
      mismatch = "shown:\n" + shown_text + "repainted:\n" + dump(host);
    }
    if (++steps > 1500) return;
    int kind = int(rng() % 20);
    // Half the mouse actions land on the focused window or just around it.
    Rect near = focus_window() ? window_rect(focus_window()) : Rect{0, 0, 79, screen_rows() - 1};
    bool on_focus = rng() % 2;
    auto pick = [&](int low, int high, int limit) {
      if (!on_focus || high < low) return int(rng() % uint32_t(limit));
      return std::clamp(low - 1 + int(rng() % uint32_t(high - low + 3)), 0, limit - 1);
    };
    auto col = [&] { return pick(near.left, near.right, 80); };
    auto row = [&] { return pick(near.top, near.bottom, screen_rows()); };
    if (kind < 13) {
      host.key(keys[rng() % std::size(keys)]);
    } else if (kind < 15) {
      host.click(col(), row());
    } else if (kind < 17) {
      host.press(col(), row());
      host.drag(col(), row());
      host.release(col(), row());
    } else if (kind == 17) {
      host.press(col(), row());  // and no release: what follows comes with the button down
    } else if (kind == 18) {
      host.drag(col(), row());
    } else {
      host.release(col(), row());
    }
  };
  run();
  EXPECT_EQ(fault, "");
  EXPECT_EQ(first_mismatch, -1) << mismatch;
  // The session ends early only when the application itself was closed (its system menu).
  ASSERT_TRUE(steps > 1500 || !is_window(app)) << "the session stopped at step " << steps;
  host.starved = false;
  if (is_window(app)) close_window(app);
  set_screen_rows(25);
  dispatch_pending();
  ASSERT_EQ(host.screen().rows(), 25);
  // Switching rows clears the screen, so what lay under the application is gone then.
  if (session.rows_switched) before.assign(before.size(), screen::Cell{});
  int stale = 0;
  for (size_t i = 0; i < before.size(); ++i) stale += !(host.screen().cells()[i] == before[i]);
  EXPECT_EQ(stale, 0) << dump(host);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSessionTest, ::testing::Values(1u, 2u, 3u, 4u, 14u, 25u, 35u, 38u));

}  // namespace
}  // namespace tk::testing
