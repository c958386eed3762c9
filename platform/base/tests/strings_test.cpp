/*
 * Checks the string helpers and the little-endian word helpers through fixed inputs with known
 * results, mostly at the edges: empty text, bytes above 0x7F, characters just outside a range. The
 * byte counter is also compared with a plain loop. The tests share no state.
 */
#include "platform/base/strings.h"

#include <gtest/gtest.h>

#include "platform/base/le_fields.h"

namespace {

TEST(Strings, SplitKeepsEmptyPieces) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"/bin:/usr/bin", {"/bin", "/usr/bin"}},
      {"a::b", {"a", "", "b"}},
      {":a:", {"", "a", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(base::split(c.text, ':'), c.pieces) << '"' << c.text << '"';
}

TEST(Strings, CaseAndBlanks) {
  EXPECT_TRUE(base::iequal("Command.Com", "COMMAND.COM"));
  EXPECT_FALSE(base::iequal("COMMAND.COM", "COMMAND.CO"));
  // Equal lengths get past the size check, so the characters themselves decide.
  EXPECT_FALSE(base::iequal("a", "b"));
  // Bytes outside ASCII are never folded, whatever the locale.
  EXPECT_FALSE(base::iequal("\xE9", "\xC9"));
  EXPECT_TRUE(base::istarts_with("Ctrl+F4", "ctrl+"));
  EXPECT_FALSE(base::istarts_with("Ct", "ctrl+"));
  EXPECT_EQ(base::upper("dir c:\\x\xE9"), "DIR C:\\X\xE9");
  EXPECT_EQ(base::lower("VGA"), "vga");
  EXPECT_EQ(base::trim(" \t a b \t"), "a b");
  // Text made only of blanks takes the early return in trim.
  EXPECT_EQ(base::trim(" \r\n", " \r\n"), "");
}

TEST(Strings, HexDigits) {
  EXPECT_EQ(base::hex_digit('0'), 0);
  EXPECT_EQ(base::hex_digit('9'), 9);
  EXPECT_EQ(base::hex_digit('a'), 10);
  EXPECT_EQ(base::hex_digit('F'), 15);
  // '/' and ':' border the digits, '@' comes just before 'A', and 'G' and 'g' just after the last
  // hex letters.
  for (char c : {'g', 'G', '/', ':', '@', ' '}) EXPECT_EQ(base::hex_digit(c), -1) << c;
}

TEST(Strings, CountFindsEveryByteAtEveryPlace) {
  // Every byte value, at every place of a run longer than one step, beside its neighbours.
  for (int c = 0; c < 256; ++c) {
    std::string text;
    for (int i = 0; i < 37; ++i) text += char((c + i * 37) % 256);
    size_t expected = 0;
    // Where char is signed, bytes from 128 up are negative, so c is cast before comparing.
    for (char t : text) expected += t == char(c);
    ASSERT_EQ(base::count(text, char(c)), expected) << c;
  }
  // 1000 bytes are 125 full steps, each at its largest sum of 8.
  EXPECT_EQ(base::count(std::string(1000, '\n'), '\n'), 1000u);
  EXPECT_EQ(base::count(std::string(1000, '\x0b'), '\n'), 0u);  // one bit away
  EXPECT_EQ(base::count("", 'x'), 0u);
}

TEST(LittleEndianFields, WordLowByteFirst) {
  // The third byte is a guard: it must still be 0x55 after put16 writes two.
  uint8_t bytes[3] = {0, 0, 0x55};
  base::put16(bytes, 0x1234);
  EXPECT_EQ(bytes[0], 0x34);
  EXPECT_EQ(bytes[1], 0x12);
  EXPECT_EQ(bytes[2], 0x55);
  EXPECT_EQ(base::get16(bytes), 0x1234);
  std::string record = "x";
  // Both bytes are above 0x7F, so reading them back as signed chars would spoil the word.
  base::append16(record, 0xA1B2);
  EXPECT_EQ(record, "x\xB2\xA1");
  EXPECT_EQ(base::get16(record.data() + 1), 0xA1B2);
}

}  // namespace
