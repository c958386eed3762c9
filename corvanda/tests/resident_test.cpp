// The menu as a resident pop-up: installed with the pop-up service of the machine, it
// comes up over the interrupted program on Ctrl and minus and leaves it as it was.
#include <gtest/gtest.h>

#include "corvanda/remote/resident.h"
#include "harness.h"
#include "platform/pc/bios.h"
#include "platform/pc/machine.h"

namespace {

using corvanda_test::Drive;
using corvanda_test::Machine;
using corvanda_test::Result;
using corvanda_test::Screen;

// The screen text stands for the interrupted program; tests look for it again once the menu has
// gone.
Machine with_service() {
  Machine m;
  m.popup_service = true;
  m.screen_text = "C:\\>dir\nfoo bar\n";
  return m;
}

bool shows_menu(const Screen& s) { return s.contains("Duduvu Revide Vodi"); }

TEST(CorvandaResident, PopsUpWithTheBannerAndLeavesTheScreenAsItWas) {
  Drive d;
  // Snap records the open File menu, the two Esc leave it, and Alt+X y ends the session, so the
  // last screen is the interrupted program's again.
  Result r = d.run("Ctrl+- Alt+F Snap Esc Esc Alt+X y", {}, with_service());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  The Dazazu Rodu is setup as a TSR.  The Hot key is Control -\n");
  ASSERT_GE(r.screens.size(), 3u);
  const Screen& before = r.screens.front();
  const Screen* menu = r.first_with("Unload");
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->contains("DOS Shell"));
  int col = -1;
  // find returns the row and stores the column, so this checks the banner's row and the next line
  // its column.
  EXPECT_EQ(menu->find("  TSR/Resident mode  ", &col), 22);
  EXPECT_EQ(col, 30);
  const Screen& after = r.last();
  EXPECT_FALSE(shows_menu(after));
  EXPECT_EQ(after.rows, before.rows);
  EXPECT_EQ(after.cursor_col, before.cursor_col);
  EXPECT_EQ(after.cursor_row, before.cursor_row);
}

TEST(CorvandaResident, EveryHotKeyOpensANewSessionUntilUnload) {
  Drive d;
  // Three hot keys: the first session ends with Alt+X, the second unloads the menu, and the third
  // must bring up nothing.
  Result r = d.run("Ctrl+- Alt+X y Ctrl+- Snap Alt+F u y Ctrl+- Snap", {}, with_service());
  EXPECT_EQ(r.status, 0) << r.err;
  int menus = 0;
  for (const Screen& s : r.screens) menus += s.contains("Unload Corvanda?");
  // The first session never opens the File menu, so the question also proves that the second hot
  // key was answered.
  EXPECT_GE(menus, 1);
  // The second pop-up came; after Unload the hot key reaches nobody.
  size_t unload = 0;
  // The question may stand on several screens. Taking the last of them keeps screens from before
  // the answer, where the menu is rightly visible, out of the next loop.
  for (size_t i = 0; i < r.screens.size(); ++i)
    if (r.screens[i].contains("Unload Corvanda?")) unload = i;
  for (size_t i = unload + 1; i < r.screens.size(); ++i)
    EXPECT_FALSE(shows_menu(r.screens[i])) << "screen " << i;
  EXPECT_TRUE(r.last().contains("foo bar"));
}

TEST(CorvandaResident, TheChatArgumentOpensTheChatOnTheFirstPopUpOnly) {
  Drive d;
  Result r = d.run("Ctrl+- Snap Alt+X y Ctrl+- Snap Alt+X y", {"CHAT"}, with_service());
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<const Screen*> menus;
  for (const Screen& s : r.screens)
    if (shows_menu(s)) menus.push_back(&s);
  // With at least two menu screens, front and back are different ones: the front comes from the
  // first pop-up and the back from the latest.
  ASSERT_GE(menus.size(), 2u);
  EXPECT_TRUE(menus.front()->contains("CHAT1"));
  EXPECT_FALSE(menus.back()->contains("CHAT1"));
}

TEST(CorvandaResident, WithoutTheServiceTheMenuRunsAtOnceWithTheDosShell) {
  Drive d;
  // The default machine has no pop-up service, so the script needs no hot key: Alt+F already
  // reaches the menu. The File menu then offers DOS Shell in the place of Unload.
  Result r = d.run("Alt+F Snap Esc Esc Alt+X y");
  EXPECT_EQ(r.status, 0) << r.err;
  const Screen* menu = r.first_with("DOS Shell");
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->contains("Unload"));
  EXPECT_FALSE(menu->contains("TSR/Resident mode"));
}

TEST(ScreenStack, SixteenSavesAndTheSeventeenthIsRefused) {
  pc::reset();
  screen::TextScreen& s = bios::text_screen();
  // Each save gets its own letter in the corner, 'A' to 'P', so a restored screen tells which save
  // it came from.
  for (int i = 0; i < 16; ++i) {
    s.put(0, 0, screen::Cell{uint8_t('A' + i), 0x07});
    EXPECT_EQ(corvanda::SaveScreen(), 0) << i;
  }
  // The 'z' is on the screen but must not enter the stack; the restore below has to bring back
  // 'P', not 'z'.
  s.put(0, 0, screen::Cell{'z', 0x07});
  EXPECT_EQ(corvanda::SaveScreen(), -1);
  // The stack is as it was: the newest saved screen is the sixteenth.
  corvanda::RestoreScreen();
  EXPECT_EQ(s.at(0, 0).ch, 'A' + 15);
  // One restore is done already, so fifteen more take the stack from 'O' down to 'A' and leave it
  // empty.
  for (int i = 0; i < 15; ++i) corvanda::RestoreScreen();
  EXPECT_EQ(s.at(0, 0).ch, 'A');
  // No saved screen has a 'q', so a restore that still copied an old one would be noticed.
  s.put(0, 0, screen::Cell{'q', 0x07});
  corvanda::RestoreScreen();  // nothing saved: nothing changes
  EXPECT_EQ(s.at(0, 0).ch, 'q');
  pc::reset();
}

}  // namespace
