/*
 * Runs key scripts through parse_key_script and compares the steps that come out. Single tokens
 * are checked against a table of BIOS codes, quoted strings against the codes of their characters,
 * and a longer script against a full list of steps with kind, event, wait and line. The failing
 * scripts must give the exact message with file name and line, and read_key_script must name a
 * file it cannot open or read.
 */
#include <gtest/gtest.h>

#include "platform/screen/key_script.h"

namespace screen {
namespace {

// One token and the key press it must give. code has the BIOS scan code in its high byte and the
// character in its low byte, while make is the key's own scan code, and the two can differ:
// Ctrl+F1 has code 5E00h but make 3Bh.
struct TokenCase {
  const char* token;
  uint16_t code;
  uint8_t make;
  uint8_t modifiers;
};

// Each token as INT 16h function 10h and INT 09h see it.
const TokenCase kTokens[] = {
    {"Enter", 0x1C0D, 0x1C, 0},        {"ENTER", 0x1C0D, 0x1C, 0},
    {"Ctrl+Enter", 0x1C0A, 0x1C, kCtrl}, {"Alt+Enter", 0x1C00, 0x1C, kAlt},
    {"Esc", 0x011B, 0x01, 0},          {"Alt+Esc", 0x0100, 0x01, kAlt},
    {"Tab", 0x0F09, 0x0F, 0},          {"Shift+Tab", 0x0F00, 0x0F, kLeftShift},
    {"Ctrl+Tab", 0x9400, 0x0F, kCtrl}, {"Alt+Tab", 0xA500, 0x0F, kAlt},
    {"BS", 0x0E08, 0x0E, 0},           {"Ctrl+BS", 0x0E7F, 0x0E, kCtrl},
    {"Alt+BS", 0x0E00, 0x0E, kAlt},    {"Space", 0x3920, 0x39, 0},
    {"Del", 0x5300, 0x53, 0},          {"Shift+Del", 0x5300, 0x53, kLeftShift},
    {"Ctrl+Del", 0x9300, 0x53, kCtrl}, {"Alt+Del", 0xA300, 0x53, kAlt},
    {"Ins", 0x5200, 0x52, 0},          {"Shift+Ins", 0x5200, 0x52, kLeftShift},
    {"Ctrl+Ins", 0x9200, 0x52, kCtrl}, {"Home", 0x4700, 0x47, 0},
    {"Ctrl+Home", 0x7700, 0x47, kCtrl}, {"End", 0x4F00, 0x4F, 0},
    {"Ctrl+End", 0x7500, 0x4F, kCtrl}, {"PgUp", 0x4900, 0x49, 0},
    {"Ctrl+PgUp", 0x8400, 0x49, kCtrl}, {"pgdn", 0x5100, 0x51, 0},
    {"Ctrl+PgDn", 0x7600, 0x51, kCtrl}, {"Up", 0x4800, 0x48, 0},
    {"Ctrl+Up", 0x8D00, 0x48, kCtrl},  {"Alt+Up", 0x9800, 0x48, kAlt},
    {"Down", 0x5000, 0x50, 0},         {"Ctrl+Down", 0x9100, 0x50, kCtrl},
    {"Left", 0x4B00, 0x4B, 0},         {"Ctrl+Left", 0x7300, 0x4B, kCtrl},
    {"Right", 0x4D00, 0x4D, 0},        {"Ctrl+Right", 0x7400, 0x4D, kCtrl},
    {"Alt+Right", 0x9D00, 0x4D, kAlt}, {"F1", 0x3B00, 0x3B, 0},
    {"Shift+F1", 0x5400, 0x3B, kLeftShift}, {"Ctrl+F1", 0x5E00, 0x3B, kCtrl},
    {"Alt+F1", 0x6800, 0x3B, kAlt},    {"Alt+F4", 0x6B00, 0x3E, kAlt},
    {"Ctrl+F4", 0x6100, 0x3E, kCtrl},  {"F10", 0x4400, 0x44, 0},
    {"Shift+F10", 0x5D00, 0x44, kLeftShift}, {"F11", 0x8500, 0x57, 0},
    {"Shift+F11", 0x8700, 0x57, kLeftShift}, {"Ctrl+F11", 0x8900, 0x57, kCtrl},
    {"Alt+F11", 0x8B00, 0x57, kAlt},   {"f12", 0x8600, 0x58, 0},
    {"Alt+F12", 0x8C00, 0x58, kAlt},
    // Letters name their key in either case; other characters type themselves.
    {"x", 0x2D78, 0x2D, 0},            {"X", 0x2D78, 0x2D, 0},  // a key name in either case
    {"Alt+X", 0x2D00, 0x2D, kAlt},     {"alt+x", 0x2D00, 0x2D, kAlt},
    {"Shift+X", 0x2D58, 0x2D, kLeftShift}, {"Ctrl+X", 0x2D18, 0x2D, kCtrl},
    {"Alt+F", 0x2100, 0x21, kAlt},     {"Ctrl+Shift+F4", 0x6100, 0x3E, kCtrl | kLeftShift},
    {".", 0x342E, 0x34, 0},            {"?", 0x353F, 0x35, kLeftShift},
    {"Ctrl+.", 0x0000, 0x34, kCtrl},   {"Ctrl+-", 0x0C1F, 0x0C, kCtrl},
    {"Alt+-", 0x8200, 0x0C, kAlt},     {"Alt+=", 0x8300, 0x0D, kAlt},
    {"Ctrl+2", 0x0300, 0x03, kCtrl},   {"Ctrl+6", 0x071E, 0x07, kCtrl},
    {"Alt+1", 0x7800, 0x02, kAlt},     {"Alt+0", 0x8100, 0x0B, kAlt},
    {"Ctrl+[", 0x1A1B, 0x1A, kCtrl},   {"Ctrl+\\", 0x2B1C, 0x2B, kCtrl},
    {"Ctrl++", 0x0000, 0x0D, kCtrl | kLeftShift},  // no BIOS code: only INT 09h sees it
    {"é", 0x0082, 0x00, 0},            {"░", 0x00B0, 0x00, 0},
};

TEST(KeyScript, TokensGiveBiosCodes) {
  for (const TokenCase& c : kTokens) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parse_key_script(c.token, "t.keys", steps, error)) << c.token << ": " << error;
    // A modifier joined to a key stays within that key's single step: Alt+X is one KeyPress,
    // whereas Alt on its own becomes two ModifierChange steps.
    ASSERT_EQ(steps.size(), 1u) << c.token;
    // get_if gives null for another kind of event, so a wrong one fails with the token's name
    // instead of throwing.
    const auto* key = std::get_if<KeyPress>(&steps[0].event);
    ASSERT_NE(key, nullptr) << c.token;
    EXPECT_EQ(key->code(), c.code) << c.token;
    EXPECT_EQ(key->make, c.make) << c.token;
    EXPECT_EQ(key->modifiers, c.modifiers) << c.token;
  }
}

// Collects the key code of each step without looking at its kind. std::get throws if an event is
// not a KeyPress, so this suits only scripts that type keys.
std::vector<uint16_t> codes(const std::vector<ScriptStep>& steps) {
  std::vector<uint16_t> out;
  for (const ScriptStep& s : steps) out.push_back(std::get<KeyPress>(s.event).code());
  return out;
}

TEST(KeyScript, QuotedStringsTypeTheirCharacters) {
  std::vector<ScriptStep> steps;
  std::string error;
  // The script opens with a UTF-8 byte order mark, which must yield no step. Inside quotes a
  // backslash escapes a quote or another backslash, but the one before D stands for itself, so
  // "C:\D" types four characters. é and ½ have no key here and come out with scan code 0, as 0082h
  // and 00ABh.
  ASSERT_TRUE(parse_key_script("\xEF\xBB\xBF" R"("Ab\"\\" "C:\D" "é½ x")", "t.keys", steps, error)) << error;
  EXPECT_EQ(codes(steps), (std::vector<uint16_t>{0x1E41, 0x3062, 0x2822, 0x2B5C,  // A b " backslash
                                                 0x2E43, 0x273A, 0x2B5C, 0x2044,  // C : \ D
                                                 0x0082, 0x00AB, 0x3920, 0x2D78}));
  // A capital in a quoted string brings Shift with it, unlike the bare token X, which names the
  // key and types a small x.
  EXPECT_EQ(std::get<KeyPress>(steps[0].event).modifiers, kLeftShift);
}

// Expands one script into its full list of steps. Click moves to the cell, then presses and
// releases; DoubleClick does all of that twice. Press leaves the left button down, so the moves
// for Drag(2,2) and Release(3,2) carry B::Left until the release.
TEST(KeyScript, StepsCarryWaitsLinesSnapsAltAndMouse) {
  const char* script =
      "# a comment\n"
      "Wait(100) a  # after the key\n"
      "Wait(20) Wait(30) Snap\n"
      "Alt\n"
      "Click(3,4) RightClick(0, 1)\n"
      "DoubleClick(5,6) Press(1,2) Drag(2,2) Release(3,2)\n"
      "Wait(500)\n";
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(parse_key_script(script, "t.keys", steps, error)) << error;
  using K = ScriptStep::Kind;
  using A = MouseEvent::Action;
  using B = MouseEvent::Button;
  // The expected form of a step. Snap and Idle steps carry no input, so their event is compared
  // with a default KeyPress.
  struct Want {
    K kind;
    InputEvent event;
    // Milliseconds to pass before the step. Waits in a row add up, so Wait(20) Wait(30) Snap gives
    // the Snap 50, and the step after it starts again from 0.
    uint64_t wait;
    int line;
  };
  const Want want[] = {
      {K::Input, KeyPress{0x1E, 'a', 0x1E, 0}, 100, 2},
      {K::Snap, KeyPress{}, 50, 3},
      {K::Input, ModifierChange{kAlt, 0x38, false}, 0, 4},
      {K::Input, ModifierChange{0, 0x38, true}, 0, 4},
      {K::Input, MouseEvent{A::Move, B::None, 3, 4}, 0, 5},
      {K::Input, MouseEvent{A::Press, B::Left, 3, 4}, 0, 5},
      {K::Input, MouseEvent{A::Release, B::Left, 3, 4}, 0, 5},
      {K::Input, MouseEvent{A::Move, B::None, 0, 1}, 0, 5},
      {K::Input, MouseEvent{A::Press, B::Right, 0, 1}, 0, 5},
      {K::Input, MouseEvent{A::Release, B::Right, 0, 1}, 0, 5},
      {K::Input, MouseEvent{A::Move, B::None, 5, 6}, 0, 6},
      {K::Input, MouseEvent{A::Press, B::Left, 5, 6}, 0, 6},
      {K::Input, MouseEvent{A::Release, B::Left, 5, 6}, 0, 6},
      {K::Input, MouseEvent{A::Move, B::None, 5, 6}, 0, 6},
      {K::Input, MouseEvent{A::Press, B::Left, 5, 6}, 0, 6},
      {K::Input, MouseEvent{A::Release, B::Left, 5, 6}, 0, 6},
      {K::Input, MouseEvent{A::Move, B::None, 1, 2}, 0, 6},
      {K::Input, MouseEvent{A::Press, B::Left, 1, 2}, 0, 6},
      {K::Input, MouseEvent{A::Move, B::Left, 2, 2}, 0, 6},
      {K::Input, MouseEvent{A::Move, B::Left, 3, 2}, 0, 6},
      {K::Input, MouseEvent{A::Release, B::Left, 3, 2}, 0, 6},
      {K::Idle, KeyPress{}, 500, 7},  // the last Wait still passes
  };
  // Has to stop the test on a mismatch, because the loop below indexes want by the number of steps
  // and could run past its end.
  ASSERT_EQ(steps.size(), std::size(want));
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].kind, want[i].kind) << "step " << i;
    EXPECT_EQ(steps[i].event, want[i].event) << "step " << i;
    EXPECT_EQ(steps[i].wait_ms, want[i].wait) << "step " << i;
    EXPECT_EQ(steps[i].line, want[i].line) << "step " << i;
  }
}

TEST(KeyScript, ErrorsNameFileAndLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"Enter Foo", "t.keys:1: unknown key \"Foo\""},
      {"Enter\n\n Alt+Foo", "t.keys:3: unknown key \"Alt+Foo\""},
      {"Ctrl+", "t.keys:1: unknown key \"Ctrl+\""},
      {"xy", "t.keys:1: unknown key \"xy\""},
      {"Alt+é", "t.keys:1: unknown key \"Alt+é\""},
      {"\"abc\nEnter", "t.keys:1: unterminated string"},
      {"Enter\n\"a€\"", "t.keys:2: \"€\" (U+20AC) has no CP437 code"},
      {"\"\xff\"", "t.keys:1: invalid UTF-8"},
      {"Click(3)", "t.keys:1: \"Click(3)\": expected Click(column,row)"},
      {"Drag(a,1)", "t.keys:1: \"Drag(a,1)\": expected Drag(column,row)"},
      {"Wait(-5)", "t.keys:1: \"Wait(-5)\": expected Wait(milliseconds)"},
  };
  for (auto [text, message] : cases) {
    // Fresh for each case, so that no steps or message from the case before can hide a missing
    // error.
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(parse_key_script(text, "t.keys", steps, error)) << text;
    EXPECT_EQ(error, message) << text;
  }
}

TEST(KeyScript, UnreadableFileIsNamed) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_FALSE(read_key_script("/nonexistent/keys.txt", steps, error));
  // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
  // reason after the colon open.
  EXPECT_EQ(error.rfind("/nonexistent/keys.txt: cannot open the key script:", 0), 0u) << error;
  // A directory opens, but is no (empty) script.
  EXPECT_FALSE(read_key_script("/", steps, error));
  EXPECT_EQ(error.rfind("/: cannot read the key script:", 0), 0u) << error;
}

}  // namespace
}  // namespace screen
