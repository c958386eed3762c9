// The modem-string notation both ways, interrupt names and rate arithmetic.
#include <gtest/gtest.h>

#include "qdsetup/modem_string.h"
#include "qdsetup/settings.h"

namespace {

using namespace qdsetup;

// Byte 0xFD marks a pause and the next byte is its length in ticks: 0x12 is 18 ticks, shown as 989
// ms. A stored backslash is doubled so that it cannot be read back as the start of an escape. 0x7F
// is shown as it is.
TEST(ModemString, DisplayForm) {
  struct Case {
    std::string stored, shown;
  } cases[] = {
      {"ATZ\r", "ATZ\\r"},
      {"\rATDT %s\r", "\\rATDT %s\\r"},
      {"a\nb\\c", "a\\nb\\\\c"},
      {"\xFD\x12", "\\D989."},
      {std::string("\xFD\x00", 2), "\\D0."},
      {"\xFD\xFF", "\\D14011."},
      {"\x01\x1F\x7F", "\\0x01\\0x1F\x7F"},
  };
  for (const Case& c : cases) EXPECT_EQ(display_form(c.stored), c.shown) << c.shown;
}

// An unknown or unfinished escape loses its backslash and the rest stays as text, but a lone
// backslash at the end is kept. The dot after a pause is optional, and \D0 becomes one tick.
TEST(ModemString, StoredForm) {
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {"ATZ\\r", "ATZ\r"},
      {"\\D1000.", "\xFD\x12"},
      {"\\D1000X", "\xFD\x12X"},
      {"\\D0", "\xFD\x01"},
      {"\\D14038", "\xFD\xFF"},
      {"\\D", "D"},
      {"\\0x1b\\0x7E", "\x1B~"},
      {"\\0x", "0x"},
      {"\\0xG1", "0xG1"},
      {"\\q\\\\", "q\\"},
      {"end\\", "end\\"},
      {"\\n\\r", "\n\r"},
  };
  for (const Case& c : cases) {
    StoredForm s = stored_form(c.typed);
    EXPECT_EQ(s.error, "") << c.typed;
    EXPECT_EQ(s.bytes, c.stored) << c.typed;
  }
  EXPECT_NE(stored_form("\\D14039").error, "");
  EXPECT_NE(stored_form("\\D99999999999999999999999").error, "");
  EXPECT_NE(stored_form("AT\\0x00Z").error, "");
  // The lengths are given because a plain literal would end at its zero byte.
  EXPECT_NE(stored_form(std::string("AT\0Z", 4)).error, "");
  EXPECT_NE(stored_form(std::string("AT\\\0", 4)).error, "");
}

// What is shown comes back as it was stored, pauses included.
TEST(ModemString, RoundTripOfEveryPause) {
  // Starts at 1 because zero ticks would not survive: \D0. is read back as one tick. For 18 ticks
  // the way is 989 ms, then 17.9998 ticks, rounded to 18.
  for (int ticks = 1; ticks <= 255; ++ticks) {
    std::string stored = std::string("AT\xFD", 3) + char(ticks) + "\r";
    EXPECT_EQ(stored_form(display_form(stored)).bytes, stored) << ticks;
  }
}

// Vectors 08 to 0F are IRQ0 to IRQ7 and 70 to 77 are IRQ8 to IRQ15; the rest are shown in hex.
// Rates drop the fraction, 115200 / 7 = 16457, and divisor 0 gives 0 instead of a division by
// zero.
TEST(Settings, InterruptNamesAndRates) {
  EXPECT_EQ(interrupt_name(0x08), "IRQ0");
  EXPECT_EQ(interrupt_name(0x0B), "IRQ3");
  EXPECT_EQ(interrupt_name(0x0F), "IRQ7");
  EXPECT_EQ(interrupt_name(0x70), "IRQ8");
  EXPECT_EQ(interrupt_name(0x72), "IRQ10");
  EXPECT_EQ(interrupt_name(0x77), "IRQ15");
  EXPECT_EQ(interrupt_name(0x50), "0x50");
  EXPECT_EQ(interrupt_name(0x07), "0x07");
  EXPECT_EQ(interrupt_name(0x78), "0x78");
  EXPECT_EQ(rate_of_divisor(12), 9600);
  EXPECT_EQ(rate_of_divisor(7), 16457);
  EXPECT_EQ(rate_of_divisor(0), 0);
  EXPECT_EQ(divisor_of_rate(kMaxRate), 1);
  EXPECT_EQ(divisor_of_rate(kMinRate), 57600);
}

TEST(Settings, BlockAndTrailerKeepEveryByte) {
  std::array<uint8_t, kHostBlockSize> block;
  // The step is odd, so values repeat only after 256 bytes, and a field read from a wrong offset
  // or with its bytes swapped does not match.
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + 1);
  EXPECT_EQ(encode_host_block(decode_host_block(block)), block);
  HostSettingsBlock b = decode_host_block(block);
  EXPECT_EQ(b.signature, block[42] | block[43] << 8);
  EXPECT_EQ(b.divisor, block[74] | block[75] << 8);
  EXPECT_EQ(b.int_vector, block[76]);
  EXPECT_EQ(b.no_break, block[83]);
  std::array<uint8_t, kTrailerSize> trailer;
  for (size_t i = 0; i < trailer.size(); ++i) trailer[i] = uint8_t(i * 5 + 3);
  EXPECT_EQ(encode_trailer(decode_trailer(trailer)), trailer);
  EXPECT_EQ(decode_trailer(trailer).divisor, trailer[20] | trailer[21] << 8);
}

}  // namespace
