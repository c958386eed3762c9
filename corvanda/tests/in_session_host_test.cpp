// The menu resident inside the session host, in a real terminal: installed from the
// shell, it pops up over a full-screen program and gives its screen back exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "platform/testing/run_program.h"
#include "platform/testing/tmux_pane.h"

namespace {

using qtest::read_file;
using qtest::TmuxPane;

// The menu's program in `dir`/MENU, and the session host started in `dir` with a shell
// (after `host_options`); true once the shell's prompt shows.
bool start_menu_in_host(TmuxPane& pane, const std::string& dir, const std::string& host_options = "") {
  std::filesystem::create_directory(dir + "/MENU");
  std::filesystem::copy_file(qtest::built_program("corvanda"), dir + "/MENU/CORVANDA");
  std::filesystem::permissions(dir + "/MENU/CORVANDA", std::filesystem::perms::owner_all);
  return pane.start("cd " + dir + "\nPS1='prompt> ' LC_ALL=C.UTF-8 " + qtest::built_program("tsrhost") +
                    host_options + " sh\necho $? > status.txt\nexec sleep 600\n") &&
         pane.wait_for_text("prompt>");
}

TEST(CorvandaInHost, PopsUpOverLessAndGivesItsScreenBack) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  if (std::system("command -v less >/dev/null 2>&1") != 0) GTEST_SKIP() << "less is not installed";
  TmuxPane pane(80, 26);
  const std::string d = pane.dir();
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + " of a file to page through\n";
  qtest::write_file(d + "/pages.txt", text);
  ASSERT_TRUE(start_menu_in_host(pane, d)) << pane.capture();

  pane.type("./MENU/CORVANDA");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("  The Dazazu Rodu is setup as a TSR.  The Hot key is Control -"))
      << pane.capture();
  ASSERT_TRUE(pane.wait_for_text("is resident")) << pane.capture();
  pane.type("less pages.txt");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("line 24 of a file")) << pane.capture();
  std::string before = pane.capture_rows(25);

  pane.keys("C-]");
  pane.keys("-");
  ASSERT_TRUE(pane.wait_for_text("TSR/Resident mode")) << pane.capture();
  EXPECT_NE(pane.capture().find("Duduvu Revide Vodi"), std::string::npos);
  pane.keys("M-x");
  ASSERT_TRUE(pane.wait_for_text("Quit to DOS?")) << pane.capture();
  pane.keys("y");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return pane.capture_rows(25) == before; }))
      << pane.capture() << "---\n" << before;

  // less goes on as before: the keys are its own again.
  pane.keys("q");
  ASSERT_TRUE(pane.wait_for_text("prompt>")) << pane.capture();
  pane.type("exit");
  pane.keys("Enter");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return !read_file(d + "/status.txt").empty(); }));
  EXPECT_EQ(read_file(d + "/status.txt"), "0\n");
}

// Options asking for 43 lines: the pop-up switches the session's screen, as the whole
// screen switches on a PC, and the 25 rows come back with the shell's screen after it.
TEST(CorvandaInHost, APopUpOnMoreRowsGetsThemAndGivesThemBack) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(80, 45);
  const std::string d = pane.dir();
  qtest::write_file(d + "/MENU/Corvanda.cfg", corvanda_test::ValidOptions(4, 43));
  ASSERT_TRUE(start_menu_in_host(pane, d)) << pane.capture();
  pane.type("./MENU/CORVANDA; stty size");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("25 80")) << pane.capture();
  ASSERT_TRUE(pane.wait_for_text("is resident")) << pane.capture();
  std::string before = pane.capture_rows(25);
  pane.keys("C-]");
  pane.keys("-");
  ASSERT_TRUE(pane.wait_for_text("TSR/Resident mode")) << pane.capture();
  // The menu's frame ends on the 43rd row.
  ASSERT_TRUE(TmuxPane::wait_for([&] {
    std::string shown = pane.capture();
    size_t at = 0;
    for (int row = 0; row < 42 && at != std::string::npos; ++row) at = shown.find('\n', at) + 1;
    return at != std::string::npos && shown.compare(at, 3, "╚") == 0;
  })) << pane.capture();
  pane.keys("M-x");
  ASSERT_TRUE(pane.wait_for_text("Quit to DOS?")) << pane.capture();
  pane.keys("y");
  ASSERT_TRUE(TmuxPane::wait_for([&] { return pane.capture_rows(25) == before; }))
      << pane.capture() << "---\n" << before;
  pane.type("stty size");
  pane.keys("Enter");
  ASSERT_TRUE(TmuxPane::wait_for([&] {
    std::string shown = pane.capture();
    return shown.find("25 80", shown.find("stty size", shown.find("stty size") + 1)) != std::string::npos;
  })) << pane.capture();
}

TEST(CorvandaInHost, WithoutThePopUpServiceItRunsItsNormalMode) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane(80, 26);
  const std::string d = pane.dir();
  ASSERT_TRUE(start_menu_in_host(pane, d, " --no-popup-service")) << pane.capture();
  pane.type("./MENU/CORVANDA; echo ended $?");
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("Duduvu Revide Vodi")) << pane.capture();
  EXPECT_EQ(pane.capture().find("TSR/Resident mode"), std::string::npos);
  pane.keys("M-x");
  ASSERT_TRUE(pane.wait_for_text("Quit to DOS?")) << pane.capture();
  pane.keys("y");
  ASSERT_TRUE(pane.wait_for_text("ended 0")) << pane.capture();
  EXPECT_EQ(pane.capture().find("The Dazazu Rodu is setup as a TSR."), std::string::npos);
}

}  // namespace
