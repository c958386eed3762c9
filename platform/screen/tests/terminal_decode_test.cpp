/*
 * Feeds raw terminal bytes to decode_terminal_input and checks the result kind, the event and how
 * many bytes were used. Key tests pass rows of KeyCase to expect_keys, which wants one call to
 * take the whole string, and show makes the bytes readable in failure messages. Modifiers, mouse
 * reports and unfinished sequences have their own loops because they expect other events or
 * results. The last test works as a reader would, dropping the used bytes after each call until
 * random input is gone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/screen/terminal.h"

namespace screen {
namespace {

// Bytes from the terminal and the key press they must give. code is the BIOS code, scan code over
// character, while make is the scan code of the key itself: Ctrl+Left has code 7300h and make 4Bh.
struct KeyCase {
  const char* bytes;
  uint16_t code;
  uint8_t make;
  uint8_t modifiers;
};

// Writes ESC by name and other unprintable bytes in hex, so the bytes of the Up key read "ESC [A".
// The loop variable is unsigned char because a plain char may be negative from 80h up, which would
// pass the test for control characters and print wrongly.
std::string show(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) out += "ESC ";
    else if (c < 0x20 || c >= 0x7f) { char hex[8]; snprintf(hex, sizeof hex, "\\x%02x ", c); out += hex; }
    else out += char(c);
  }
  return out;
}

void expect_keys(const KeyCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const KeyCase& c = cases[i];
    std::string_view bytes = c.bytes;
    // A C string ends at its first NUL and so cannot hold one; an empty entry is turned into a
    // view of that single byte.
    if (bytes.empty()) bytes = std::string_view("\0", 1);
    InputEvent event;
    size_t used = 0;
    // An ASSERT leaves only this function, so the rows after a failure are skipped while the
    // calling test goes on. It also needs the function to return void.
    ASSERT_EQ(decode_terminal_input(bytes, event, used), DecodeResult::Match) << show(bytes);
    EXPECT_EQ(used, bytes.size()) << show(bytes);
    const auto* key = std::get_if<KeyPress>(&event);
    ASSERT_NE(key, nullptr) << show(bytes);
    EXPECT_EQ(key->code(), c.code) << show(bytes) << std::hex << " got " << key->code();
    EXPECT_EQ(key->make, c.make) << show(bytes);
    EXPECT_EQ(key->modifiers, c.modifiers) << show(bytes);
  }
}

// Covers plain bytes, ESC as the Alt prefix and the older escape sequences. The modifier parameter
// is one more than a sum of Shift 1, Alt 2 and Ctrl 4: in ESC [1;5D, 5 - 1 = 4 is Ctrl, so the key
// is Ctrl+Left with code 7300h. The prefix also works before a whole sequence, so ESC ESC [A is
// Alt+Up.
TEST(TerminalDecode, PlainBytesAndLegacySequences) {
  const KeyCase cases[] = {
      {"a", 0x1E61, 0x1E, 0},        {"A", 0x1E41, 0x1E, kLeftShift},
      {"\r", 0x1C0D, 0x1C, 0},       {"\t", 0x0F09, 0x0F, 0},
      {"\x7f", 0x0E08, 0x0E, 0},     {"\x08", 0x0E08, 0x0E, 0},
      {"\x01", 0x1E01, 0x1E, kCtrl}, {"\x1a", 0x2C1A, 0x2C, kCtrl},
      {"", 0x0300, 0x03, kCtrl},     {"\x1f", 0x0C1F, 0x0C, kCtrl},  // NUL is Ctrl+2; 1Fh Ctrl+-
      {"\x1d", 0x1B1D, 0x1B, kCtrl}, {"\xc3\xa9", 0x0082, 0x00, 0},  // é as CP437 82h
      {"\xe2\x96\x91", 0x00B0, 0x00, 0},
      // Alt as the ESC prefix
      {"\x1bx", 0x2D00, 0x2D, kAlt}, {"\x1bX", 0x2D00, 0x2D, kAlt | kLeftShift},
      {"\x1b\x7f", 0x0E00, 0x0E, kAlt}, {"\x1b-", 0x8200, 0x0C, kAlt},
      {"\x1b\x1b[A", 0x9800, 0x48, kAlt},
      // CSI and SS3 cursor keys, with modifiers
      {"\x1b[A", 0x4800, 0x48, 0},   {"\x1bOA", 0x4800, 0x48, 0},
      {"\x1b[B", 0x5000, 0x50, 0},   {"\x1b[C", 0x4D00, 0x4D, 0},
      {"\x1b[D", 0x4B00, 0x4B, 0},   {"\x1b[H", 0x4700, 0x47, 0},
      {"\x1bOF", 0x4F00, 0x4F, 0},   {"\x1b[1;5D", 0x7300, 0x4B, kCtrl},
      {"\x1b[1;3A", 0x9800, 0x48, kAlt}, {"\x1b[1;2C", 0x4D00, 0x4D, kLeftShift},
      {"\x1b[1;5H", 0x7700, 0x47, kCtrl}, {"\x1b[Z", 0x0F00, 0x0F, kLeftShift},
      // CSI n ~
      {"\x1b[2~", 0x5200, 0x52, 0},  {"\x1b[2;5~", 0x9200, 0x52, kCtrl},
      {"\x1b[3~", 0x5300, 0x53, 0},  {"\x1b[3;2~", 0x5300, 0x53, kLeftShift},
      {"\x1b[5~", 0x4900, 0x49, 0},  {"\x1b[6;5~", 0x7600, 0x51, kCtrl},
      {"\x1b[1~", 0x4700, 0x47, 0},  {"\x1b[4~", 0x4F00, 0x4F, 0},
      // Function keys
      {"\x1bOP", 0x3B00, 0x3B, 0},   {"\x1bOS", 0x3E00, 0x3E, 0},
      {"\x1b[1;3S", 0x6B00, 0x3E, kAlt}, {"\x1b[1;5S", 0x6100, 0x3E, kCtrl},
      {"\x1b[1;2P", 0x5400, 0x3B, kLeftShift}, {"\x1b[15~", 0x3F00, 0x3F, 0},
      {"\x1b[21~", 0x4400, 0x44, 0}, {"\x1b[23~", 0x8500, 0x57, 0},
      {"\x1b[24;2~", 0x8800, 0x58, kLeftShift}, {"\x1b[23;3~", 0x8B00, 0x57, kAlt},
      {"\x1b[11~", 0x3B00, 0x3B, 0},
  };
  expect_keys(cases, std::size(cases));
}

// Covers both forms that send a key as a character number. In ESC [27;6;65~ the modifiers are 6 -
// 1 = 5, Ctrl and Shift, and 65 is A, which gives 1E01h. The u form puts the key first and may add
// a shifted key and an event type after colons: 55:47;2 is the 7 key with Shift typing a slash,
// reported as the slash key with no Shift, since Shift went into choosing the character.
TEST(TerminalDecode, ModifyOtherKeysAndKitty) {
  const KeyCase cases[] = {
      // xterm modifyOtherKeys
      {"\x1b[27;5;46~", 0x0000, 0x34, kCtrl},  // Ctrl+'.': no BIOS code, make 34h
      {"\x1b[27;5;45~", 0x0C1F, 0x0C, kCtrl},
      {"\x1b[27;3;120~", 0x2D00, 0x2D, kAlt},
      {"\x1b[27;5;13~", 0x1C0A, 0x1C, kCtrl},
      {"\x1b[27;6;65~", 0x1E01, 0x1E, kCtrl | kLeftShift},
      {"\x1b[27;2;9~", 0x0F00, 0x0F, kLeftShift},
      // the same keys as CSI k;m u, as kitty and xterm's other form send them
      {"\x1b[46;5u", 0x0000, 0x34, kCtrl},
      {"\x1b[45;5u", 0x0C1F, 0x0C, kCtrl},
      {"\x1b[97u", 0x1E61, 0x1E, 0},
      {"\x1b[97;2u", 0x1E41, 0x1E, kLeftShift},
      {"\x1b[97;5u", 0x1E01, 0x1E, kCtrl},
      {"\x1b[120;3u", 0x2D00, 0x2D, kAlt},
      {"\x1b[13u", 0x1C0D, 0x1C, 0},
      {"\x1b[27u", 0x011B, 0x01, 0},
      {"\x1b[127;3u", 0x0E00, 0x0E, kAlt},
      {"\x1b[9;5u", 0x9400, 0x0F, kCtrl},
      {"\x1b[49;3u", 0x7800, 0x02, kAlt},
      {"\x1b[57414u", 0x1C0D, 0x1C, 0},  // keypad Enter
      // kitty event types: press 1, repeat 2 (still a key press)
      {"\x1b[97;1:1u", 0x1E61, 0x1E, 0},
      {"\x1b[97;5:2u", 0x1E01, 0x1E, kCtrl},
      {"\x1b[1;5:1D", 0x7300, 0x4B, kCtrl},
      {"\x1b[3;1:2~", 0x5300, 0x53, 0},
      {"\x1b[233u", 0x0082, 0x00, 0},  // é
      // alternate keys: the shifted key of the layout wins
      {"\x1b[55:47;2u", 0x352F, 0x35, 0},        // Shift+7 that types '/'
      {"\x1b[97:65;2u", 0x1E41, 0x1E, kLeftShift},
      {"\x1b[97:65;6u", 0x1E01, 0x1E, kCtrl | kLeftShift},
      {"\x1b[49:33;1u", 0x0231, 0x02, 0},        // no Shift held: the base key
      // the numeric keypad with all keys as escapes
      {"\x1b[57400u", 0x0231, 0x02, 0},          // KP_1
      {"\x1b[57412u", 0x0C2D, 0x0C, 0},          // KP_SUBTRACT
      {"\x1b[57414;5u", 0x1C0A, 0x1C, kCtrl},    // KP_ENTER
      {"\x1b[57419u", 0x4800, 0x48, 0},          // KP_UP
      {"\x1b[57426;2u", 0x5300, 0x53, kLeftShift},  // KP_DELETE
  };
  expect_keys(cases, std::size(cases));
}

// A modifier pressed or released alone gives a ModifierChange with the state after the change. The
// modifier's own bit follows the event type, whatever the parameter says: 57443;3:3 still lists
// Alt but is a release, so the state is 0, and 57449;1 lists nothing but is a press, so Alt is
// set. Other held modifiers come from the parameter, as with 57442;8, where 8 - 1 = 7 is all
// three.
TEST(TerminalDecode, KittyBareModifiersAndReleases) {
  struct Case {
    const char* bytes;
    DecodeResult result;
    InputEvent event;
  };
  const Case cases[] = {
      {"\x1b[57443u", DecodeResult::Match, ModifierChange{kAlt, 0x38, false}},
      {"\x1b[57443;3:1u", DecodeResult::Match, ModifierChange{kAlt, 0x38, false}},
      {"\x1b[57443;1:3u", DecodeResult::Match, ModifierChange{0, 0x38, true}},
      {"\x1b[57443;3:3u", DecodeResult::Match, ModifierChange{0, 0x38, true}},
      {"\x1b[57449;1u", DecodeResult::Match, ModifierChange{kAlt, 0x38, false}},
      {"\x1b[57442;1u", DecodeResult::Match, ModifierChange{kCtrl, 0x1D, false}},
      {"\x1b[57441;1u", DecodeResult::Match, ModifierChange{kLeftShift, 0x2A, false}},
      {"\x1b[57447;1u", DecodeResult::Match, ModifierChange{kRightShift, 0x36, false}},
      {"\x1b[57442;8u", DecodeResult::Match, ModifierChange{kCtrl | kAlt | kLeftShift, 0x1D, false}},
      {"\x1b[57443;3:2u", DecodeResult::Ignored, {}},  // repeat of a held modifier
      {"\x1b[57444;9u", DecodeResult::Ignored, {}},    // Super
      {"\x1b[97;1:3u", DecodeResult::Ignored, {}},     // key release
      {"\x1b[1;1:3A", DecodeResult::Ignored, {}},
      {"\x1b[?1u", DecodeResult::Ignored, {}},         // kitty flags reply
      {"\x1b[?62;22c", DecodeResult::Ignored, {}},     // device attributes reply
      {"\x1b[I", DecodeResult::Ignored, {}},           // focus in
      {"\x1b[200~", DecodeResult::Ignored, {}},
  };
  for (const Case& c : cases) {
    InputEvent event;
    size_t used = 0;
    EXPECT_EQ(decode_terminal_input(c.bytes, event, used), c.result) << show(c.bytes);
    // Ignored sequences must be used up whole as well, or their remaining bytes would be read as
    // typed keys.
    EXPECT_EQ(used, strlen(c.bytes)) << show(c.bytes);
    if (c.result == DecodeResult::Match) {
      EXPECT_EQ(event, c.event) << show(c.bytes);
    }
  }
}

// Reports count columns and rows from 1, events from 0. The first number holds the button in its
// low bits, 16 for Ctrl and 32 for motion, so 35 = 32 + 3 is motion with no button. A final M is a
// press or move and a final m a release. The older form sends the same three numbers as single
// bytes with 32 added: '#', '*' and '%' are 35, 42 and 37, so 3, 10 and 5, a release at column 9,
// row 4.
TEST(TerminalDecode, SgrMouseInCellsFromZero) {
  using A = MouseEvent::Action;
  using B = MouseEvent::Button;
  const std::pair<const char*, MouseEvent> cases[] = {
      {"\x1b[<0;1;1M", {A::Press, B::Left, 0, 0}},
      {"\x1b[<0;10;5m", {A::Release, B::Left, 9, 4}},
      {"\x1b[<2;80;25M", {A::Press, B::Right, 79, 24}},
      {"\x1b[<2;80;25m", {A::Release, B::Right, 79, 24}},
      {"\x1b[<32;3;4M", {A::Move, B::Left, 2, 3}},     // drag with the left button
      {"\x1b[<35;7;8M", {A::Move, B::None, 6, 7}},     // motion, no button
      {"\x1b[<16;2;2M", {A::Press, B::Left, 1, 1}},    // Ctrl held
  };
  for (auto [bytes, want] : cases) {
    InputEvent event;
    size_t used = 0;
    ASSERT_EQ(decode_terminal_input(bytes, event, used), DecodeResult::Match) << show(bytes);
    EXPECT_EQ(used, strlen(bytes));
    EXPECT_EQ(event, InputEvent(want)) << show(bytes);
  }
  // The old X10 form, from terminals without SGR reports.
  const std::pair<const char*, MouseEvent> x10[] = {
      {"\x1b[M !!", {A::Press, B::Left, 0, 0}},
      {"\x1b[M#*%", {A::Release, B::None, 9, 4}},  // a release names no button
      {"\x1b[M\"p9", {A::Press, B::Right, 79, 24}},
      {"\x1b[M#p9", {A::Release, B::None, 79, 24}},
      {"\x1b[M@#$", {A::Move, B::Left, 2, 3}},
  };
  for (auto [bytes, want] : x10) {
    InputEvent event;
    size_t used = 0;
    ASSERT_EQ(decode_terminal_input(bytes, event, used), DecodeResult::Match) << show(bytes);
    // The older form has a fixed length: ESC [ M and three bytes.
    EXPECT_EQ(used, 6u);
    EXPECT_EQ(event, InputEvent(want)) << show(bytes);
  }
  InputEvent partial;
  size_t partial_used = 0;
  // One byte short of the six, so the decoder has to ask for more.
  EXPECT_EQ(decode_terminal_input("\x1b[M !", partial, partial_used), DecodeResult::Partial);
  // A wheel step, the middle button, and a position of 0, which lies outside the range that starts
  // at 1; none of them gives an event.
  for (const char* ignored : {"\x1b[<64;1;1M", "\x1b[<1;1;1M", "\x1b[<0;0;1M"}) {
    InputEvent event;
    size_t used = 0;
    EXPECT_EQ(decode_terminal_input(ignored, event, used), DecodeResult::Ignored) << show(ignored);
  }
}

TEST(TerminalDecode, IncompleteSequencesWaitForTheEscapeTimer) {
  // Each string could still grow into a longer sequence. ESC alone may be the Esc key or the start
  // of another key, and only time can tell them apart.
  for (const char* partial : {"\x1b", "\x1b[", "\x1b[1;5", "\x1b[<0;1", "\x1bO", "\xe2\x96", "\x1b\x1b"}) {
    InputEvent event;
    size_t used = 0;
    EXPECT_EQ(decode_terminal_input(partial, event, used), DecodeResult::Partial) << show(partial);
  }
  // Once the timer ran out, what is there is taken as it stands.
  const KeyCase expired[] = {
      {"\x1b", 0x011B, 0x01, 0},
      {"\x1b\x1b", 0x0100, 0x01, kAlt},
      {"\x1b[", 0x1A00, 0x1A, kAlt},
      {"\x1bO", 0x1800, 0x18, kAlt | kLeftShift},
  };
  for (const KeyCase& c : expired) {
    InputEvent event;
    size_t used = 0;
    // The last argument says that the timer ran out. ESC then stands for Alt before the next
    // character, so ESC [ becomes Alt+[ with code 1A00h, and a lone ESC is the Esc key.
    ASSERT_EQ(decode_terminal_input(c.bytes, event, used, true), DecodeResult::Match) << show(c.bytes);
    EXPECT_EQ(used, strlen(c.bytes)) << show(c.bytes);
    EXPECT_EQ(std::get<KeyPress>(event).code(), c.code) << show(c.bytes);
  }
}

TEST(TerminalDecode, OnlyTheFirstKeyIsTakenAndBadBytesAreNotMine) {
  InputEvent event;
  size_t used = 0;
  ASSERT_EQ(decode_terminal_input("\x1b[Ax", event, used), DecodeResult::Match);
  // Three bytes make the Up key; the x stays for the next call.
  EXPECT_EQ(used, 3u);
  ASSERT_EQ(decode_terminal_input("ab", event, used), DecodeResult::Match);
  EXPECT_EQ(used, 1u);
  // 80h can only continue a character, so it cannot start one, and in the next case '(' cannot
  // follow C3h.
  EXPECT_EQ(decode_terminal_input("\x80z", event, used), DecodeResult::NotMine);
  EXPECT_EQ(decode_terminal_input("\xc3(", event, used), DecodeResult::NotMine);
  // A character with no CP437 code is a complete sequence that gives nothing.
  EXPECT_EQ(decode_terminal_input("\xe2\x82\xac", event, used), DecodeResult::Ignored);
  EXPECT_EQ(used, 3u);
  // A control byte inside a CSI sequence: ESC alone, the rest read on its own.
  ASSERT_EQ(decode_terminal_input("\x1b[1\r", event, used), DecodeResult::Match);
  // Only the ESC is taken, as the Esc key, so the carriage return is still there to be read as
  // Enter.
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(std::get<KeyPress>(event).code(), 0x011B);
}

// Whatever the bytes, the reader makes progress: every answer but Partial takes at
// least one byte, and once the escape timer ran out nothing stays Partial.
TEST(TerminalDecode, AnyBytesAreConsumed) {
  // Bytes that start, continue or end sequences, so that random mixes often come close to valid
  // ones. The literal is split before the a because that letter would otherwise be read as another
  // hex digit of \x94.
  const char pieces[] = "\x1b[O<;:?0123456789~uABMmZ\x7f\x80\xc3\xe2\x94" "a\r";
  // A fixed seed gives the same strings on every run, so a failure can be repeated.
  uint32_t seed = 7;
  // The product wraps at 32 bits by design. The shift drops the low bits, which repeat after short
  // periods in this kind of generator.
  auto rnd = [&](uint32_t n) { seed = seed * 1103515245u + 12345u; return (seed >> 8) % n; };
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    // Makes 1 to 12 bytes; the - 1 keeps the literal's closing NUL out of the choice.
    for (uint32_t n = 1 + rnd(12); n > 0; --n) bytes += pieces[rnd(sizeof pieces - 1)];
    std::string_view rest = bytes;
    while (!rest.empty()) {
      InputEvent event;
      size_t used = 0;
      DecodeResult r = decode_terminal_input(rest, event, used, true);
      ASSERT_NE(r, DecodeResult::Partial) << show(rest);
      // Bytes the decoder does not claim are skipped one at a time, whatever it left in used.
      if (r == DecodeResult::NotMine) used = 1;
      // A count of 0 would make this loop run for ever.
      ASSERT_GE(used, 1u) << show(rest);
      // remove_prefix is undefined for a count beyond the view's size, so this must stop the test
      // first.
      ASSERT_LE(used, rest.size()) << show(rest);
      rest.remove_prefix(used);
    }
  }
}

}  // namespace
}  // namespace screen
