/*
 * Checks the bytes that encode_pc_key() and encode_pc_modifier() give for a key under each set of
 * modes a program can ask for here: legacy, modifyOtherKeys and kitty. A table drives the main
 * test, with fake_legacy() passed in as the callback for keys whose legacy form is decided
 * elsewhere, so the encoder is tested without a terminal emulator. Two smaller tests cover
 * characters that have no key and modifiers pressed alone.
 */
#include "platform/session/key_encoder.h"

#include <gtest/gtest.h>

#include "platform/screen/pc_keys.h"

namespace session {
namespace {

using screen::kAlt;
using screen::kCtrl;
using screen::kLeftShift;

// The keys whose legacy form the terminal emulator decides are shown by name, so a
// case says that they were left to it.
std::string fake_legacy(LegacyKey key, uint8_t modifiers) {
  // Indexed by LegacyKey's kind, so the order must match its enumerators.
  static const char* const kNames[] = {"Up", "Down", "Left", "Right", "Home", "End",
                                       "Ins", "Del", "PgUp", "PgDn", "F"};
  std::string out = "<" + std::string(kNames[key.kind]);
  if (key.kind == LegacyKey::Function) out += std::to_string(key.number);
  // The modifiers appear as the number the encoder passed: Ctrl+Up gives "<Up+4>", and F5 alone
  // "<F5>".
  if (modifiers) out += "+" + std::to_string(modifiers);
  return out + ">";
}

// `expected` is a std::string because Ctrl+Space yields a single zero byte, which a C string would
// lose.
struct Case {
  const char* key;
  uint8_t modifiers;
  KeyEventType type;
  KeyModes modes;
  std::string expected;
};

constexpr KeyEventType P = KeyEventType::Press, R = KeyEventType::Release,
                       T = KeyEventType::Repeat;
// The first number is the modifyOtherKeys level, the second the kitty flags, which add up: 1
// disambiguates, 2 reports event types, 8 makes every key an escape. So 3 is 1 + 2, and 11 is 1 +
// 2 + 8.
constexpr KeyModes kLegacy{}, kMok1{1, 0}, kMok2{2, 0}, kKitty1{0, 1}, kKitty3{0, 3},
    kKitty11{0, 11};

// In the escapes the modifier number is 1 plus Shift 1, Alt 2 and Ctrl 4: Ctrl gives 5, Alt with
// Shift 4. A part after a colon is the event, 2 for a repeat and 3 for a release, so "97;1:3u" is
// `a` released without modifiers. The kitty code is that of the unshifted key, hence 120 for
// Alt+Shift+x.
TEST(KeyEncoder, EncodesEachKeyInTheFormTheProgramAskedFor) {
  const Case cases[] = {
      // Legacy: C0 controls, ESC before Alt, nothing for a release.
      {"a", 0, P, kLegacy, "a"},
      {"a", kLeftShift, P, kLegacy, "A"},
      {"a", kCtrl, P, kLegacy, "\x01"},
      {"x", kAlt, P, kLegacy, "\x1bx"},
      {"x", kAlt | kLeftShift, P, kLegacy, "\x1bX"},
      {"a", kCtrl | kAlt, P, kLegacy, std::string("\x1b\x01")},
      {"-", kCtrl, P, kLegacy, "\x1f"},
      {".", kCtrl, P, kLegacy, "."},
      {"Space", kCtrl, P, kLegacy, std::string(1, '\0')},
      {"Enter", 0, P, kLegacy, "\r"},
      {"Tab", kLeftShift, P, kLegacy, "\x1b[Z"},
      {"BS", 0, P, kLegacy, "\x7f"},
      {"BS", kCtrl, P, kLegacy, "\x08"},
      {"Esc", 0, P, kLegacy, "\x1b"},
      {"Up", kCtrl, P, kLegacy, "<Up+4>"},
      {"F5", 0, P, kLegacy, "<F5>"},
      {"a", 0, R, kLegacy, ""},
      {"a", 0, T, kLegacy, "a"},
      // modifyOtherKeys 1: only what the legacy form cannot tell apart.
      {".", kCtrl, P, kMok1, "\x1b[27;5;46~"},
      {"-", kCtrl, P, kMok1, "\x1f"},
      {"a", kCtrl, P, kMok1, "\x01"},
      {"Enter", kCtrl, P, kMok1, "\x1b[27;5;13~"},
      // modifyOtherKeys 2: every key with Ctrl or Alt.
      {"a", kCtrl, P, kMok2, "\x1b[27;5;97~"},
      {"x", kAlt, P, kMok2, "\x1b[27;3;120~"},
      {"-", kCtrl, P, kMok2, "\x1b[27;5;45~"},
      {"a", kLeftShift, P, kMok2, "A"},
      {"Tab", kLeftShift, P, kMok2, "\x1b[Z"},
      // kitty, disambiguate only.
      {"a", 0, P, kKitty1, "a"},
      {"a", kLeftShift, P, kKitty1, "A"},
      {"a", kCtrl, P, kKitty1, "\x1b[97;5u"},
      {".", kCtrl, P, kKitty1, "\x1b[46;5u"},
      {"x", kAlt | kLeftShift, P, kKitty1, "\x1b[120;4u"},
      {"Esc", 0, P, kKitty1, "\x1b[27u"},
      {"Enter", 0, P, kKitty1, "\r"},
      {"Enter", kCtrl, P, kKitty1, "\x1b[13;5u"},
      {"Up", 0, P, kKitty1, "<Up>"},
      {"Up", kLeftShift, P, kKitty1, "\x1b[1;2A"},
      {"F3", kCtrl, P, kKitty1, "\x1b[13;5~"},
      {"PgDn", kAlt, P, kKitty1, "\x1b[6;3~"},
      {"a", 0, R, kKitty1, ""},
      // kitty with event types: repeats and releases as escapes.
      {"a", 0, R, kKitty3, "\x1b[97;1:3u"},
      {"a", kCtrl, T, kKitty3, "\x1b[97;5:2u"},
      {"Up", 0, R, kKitty3, "\x1b[1;1:3A"},
      {"Enter", 0, R, kKitty3, ""},
      // kitty with every key as an escape code.
      {"a", 0, P, kKitty11, "\x1b[97u"},
      {"Enter", 0, P, kKitty11, "\x1b[13u"},
      {"Enter", 0, R, kKitty11, "\x1b[13;1:3u"},
      {"F1", 0, P, kKitty11, "\x1b[P"},
  };
  for (const Case& c : cases) {
    const screen::PcKey* key = screen::find_key(c.key);
    // A misspelt key name ends the test here, before the null pointer is used; a wrong encoding
    // only fails its own row.
    ASSERT_NE(key, nullptr) << c.key;
    EXPECT_EQ(encode_pc_key(screen::press(*key, c.modifiers), c.type, c.modes, fake_legacy),
              c.expected)
        << c.key << " modifiers " << int(c.modifiers) << " type " << int(c.type) << " mok "
        << c.modes.modify_other_keys << " kitty " << c.modes.kitty_flags;
  }
}

// 82h is é in CP437, U+00E9, which UTF-8 writes as C3 A9. Its release gives nothing even when
// event types are on.
TEST(KeyEncoder, CharacterWithoutAKeyIsItsTextInUtf8) {
  EXPECT_EQ(encode_pc_key(screen::char_press(0x82), P, kLegacy, fake_legacy), "\xc3\xa9");  // é
  EXPECT_EQ(encode_pc_key(screen::char_press(0x82), R, kKitty3, fake_legacy), "");
}

TEST(KeyEncoder, BareModifiersOnlyWhenEveryKeyIsAnEscape) {
  // The first field is the modifier state after the change, so the press reports 5 (1 + Ctrl 4)
  // and the release 1.
  screen::ModifierChange ctrl_down{kCtrl, 0x1D, false}, ctrl_up{0, 0x1D, true};
  EXPECT_EQ(encode_pc_modifier(ctrl_down, kKitty11), "\x1b[57442;5u");
  EXPECT_EQ(encode_pc_modifier(ctrl_up, kKitty11), "\x1b[57442;1:3u");
  // Flags 9 are 8 + 1, without the 2 that asks for event types.
  EXPECT_EQ(encode_pc_modifier(ctrl_up, KeyModes{0, 9}), "");  // no event types: no release
  EXPECT_EQ(encode_pc_modifier(ctrl_down, kKitty3), "");
  EXPECT_EQ(encode_pc_modifier(ctrl_down, kLegacy), "");
}

}  // namespace
}  // namespace session
