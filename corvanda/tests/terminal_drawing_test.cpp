// The editor in a real terminal: scrolling, typing and deleting inside lines leave the
// terminal showing exactly the screen a headless run of the same keys ends on (the
// terminal is drawn with its own line and character moves).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/testing/tmux_pane.h"

namespace corvanda_test {
namespace {

std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

std::vector<std::string> rows_of(const std::string& capture) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t end; (end = capture.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(trimmed(capture.substr(start, end - start)));
  return rows;
}

TEST(CorvandaDisplayInATerminal, EditingShowsWhatTheScreenHolds) {
  if (!qtest::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  Drive d;
  std::string text;
  for (int n = 1; n <= 80; ++n) text += "Line " + std::to_string(n) + ": the quick brown fox jumps over the lazy dog.\r\n";
  d.write("NOTES.TXT", text);

  // Each step as a key script writes it and as tmux sends it (a key, or text).
  struct Step {
    std::string token, tmux;
    bool text;
  };
  std::vector<Step> steps;
  auto press = [&](const char* token, const char* tmux, int times = 1) {
    for (int i = 0; i < times; ++i) steps.push_back({token, tmux, false});
  };
  auto type = [&](const std::string& text) { steps.push_back({"\"" + text + "\"", text, true}); };
  press("Down", "Down", 22);  // the window scrolls line by line
  press("Up", "Up", 22);      // and back
  press("Right", "Right", 6);
  type("abc");                // typed inside the line
  press("BS", "BSpace");
  press("Del", "DC", 2);
  press("PgDn", "NPage");
  press("Down", "Down", 2);
  type("wide wide wide ");
  press("Home", "Home");
  press("Del", "DC", 4);

  std::string script;
  for (const Step& step : steps) script += step.token + " ";
  Result headless = d.run(script, {"NOTES.TXT"});
  ASSERT_FALSE(headless.screens.empty()) << headless.err;
  std::vector<std::string> want;
  for (const std::string& row : headless.last().rows) want.push_back(trimmed(row));
  want.pop_back();  // the status line, with its clock

  qtest::TmuxPane pane(80, 25);
  qtest::write_file(d.machine_file(), "[machine]\nclock = virtual\ndisplay = terminal\n"
                                      "[drives]\nC = " + d.root + "\ncurrent = C\n");
  ASSERT_TRUE(pane.start("cd '" + d.root + "'\nQUENDAL_MACHINE='" + d.machine_file() +
                         "' LC_ALL=C.UTF-8 '" + d.host("MENU/CORVANDA") + "' NOTES.TXT\nexec sleep 600\n"));
  ASSERT_TRUE(pane.wait_for_text("Line 20:")) << pane.capture();
  // Each step drawn before the next is sent, so that each frame moves what it can.
  std::string before = pane.capture();
  for (const Step& step : steps) {
    if (step.text) pane.type(step.tmux);
    else pane.keys(step.tmux);
    ASSERT_TRUE(qtest::TmuxPane::wait_for([&] { return pane.capture() != before; })) << step.token;
    before = pane.capture();
  }
  std::vector<std::string> shown;
  bool same = qtest::TmuxPane::wait_for([&] {
    shown = rows_of(pane.capture());
    shown.resize(want.size());
    return shown == want;
  });
  EXPECT_TRUE(same);
  for (size_t r = 0; r < want.size() && !same; ++r)
    EXPECT_EQ(shown[r], want[r]) << "row " << r;
}

}  // namespace
}  // namespace corvanda_test
