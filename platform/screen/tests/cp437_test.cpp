/*
 * Checks the CP437 tables, the UTF-8 helpers and the locale test against fixed expectations. The
 * table tests run over byte codes and chosen glyphs in both directions, and the decoder test feeds
 * raw byte strings to decode_utf8. The locale test rewrites LC_ALL, LC_CTYPE and LANG for the
 * whole process, so it saves them first and puts them back at the end.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include "platform/screen/cp437.h"

namespace screen {
namespace {

// Starts at 1 because code 00h maps to a space, which converts back to 20h and so cannot make the
// round trip.
TEST(Cp437, EveryCodeRoundTripsThroughUnicode) {
  for (int ch = 1; ch < 256; ++ch) {
    char32_t cp = cp437_to_unicode(uint8_t(ch));
    EXPECT_EQ(unicode_to_cp437(cp), uint8_t(ch)) << std::hex << ch;
    std::string utf8;
    append_utf8(utf8, cp);
    char32_t back = 0;
    // The decoder returns the number of bytes it took, so B3h, which is U+2502, has to give 3.
    EXPECT_EQ(decode_utf8(utf8, back), int(utf8.size()));
    EXPECT_EQ(back, cp);
  }
  EXPECT_EQ(cp437_to_unicode(0x00), U' ');
}

TEST(Cp437, GlyphsAndTheirOtherForms) {
  const std::pair<uint8_t, char32_t> glyphs[] = {
      {0x01, 0x263A}, {0x0A, 0x25D9}, {0x1F, 0x25BC}, {0x7F, 0x2302}, {0x80, 0x00C7},
      {0xB3, 0x2502}, {0xC9, 0x2554}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFE, 0x25A0},
      {0xFF, 0x00A0}, {'A', 'A'}};
  for (auto [ch, cp] : glyphs) EXPECT_EQ(cp437_to_unicode(ch), cp) << std::hex << int(ch);
  // A screen file may hold the control characters themselves, or other forms of a glyph.
  const std::pair<char32_t, uint8_t> reverse[] = {
      {0x01, 0x01}, {0x09, 0x09}, {0x1F, 0x1F}, {0x7F, 0x7F}, {0x03B2, 0xE1}, {0x2126, 0xEA}};
  // This direction maps several characters to one code: U+03B2 goes to E1h although E1h itself
  // gives U+00DF.
  for (auto [cp, ch] : reverse) EXPECT_EQ(unicode_to_cp437(cp), ch) << std::hex << unsigned(cp);
  EXPECT_EQ(unicode_to_cp437(0x20AC), std::nullopt);  // €
  EXPECT_EQ(unicode_to_cp437(0x4E2D), std::nullopt);
}

TEST(Cp437, AsciiStandInsArePrintable) {
  for (int ch = 0; ch < 256; ++ch) {
    char a = cp437_to_ascii(uint8_t(ch));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << std::hex << ch;
  }
  EXPECT_EQ(cp437_to_ascii(0xC4), '-');
  EXPECT_EQ(cp437_to_ascii(0xB3), '|');
  EXPECT_EQ(cp437_to_ascii(0xC9), '+');
  EXPECT_EQ(cp437_to_ascii(0x82), 'e');
}

// A positive result is the length taken, 0 means a good start that needs more bytes, and -1 means
// no further byte can make it valid. So C3h alone gives 0, but C3h followed by '(' gives -1.
TEST(Utf8, DecodeRejectsBadSequences) {
  const std::pair<const char*, int> cases[] = {
      {"a", 1},           {"\xc3\xa9", 2},     {"\xe2\x94\x80", 3}, {"\xf0\x9f\x98\x80", 4},
      {"\xc3", 0},        {"\xe2\x94", 0},     {"\x80", -1},        {"\xc0\xaf", -1},  // overlong
      {"\xed\xa0\x80", -1},  // surrogate
      {"\xc3(", -1},      {"\xf8\x88\x80\x80\x80", -1}};
  for (auto [bytes, len] : cases) {
    char32_t cp;
    EXPECT_EQ(decode_utf8(bytes, cp), len) << bytes;
  }
}

}  // namespace
}  // namespace screen

namespace screen {
namespace {

// The locale in effect decides, by the usual precedence; a name that gives UTF-8 counts
// whether that locale is installed or not.
TEST(LocaleIsUtf8, FollowsTheLocaleInEffect) {
  struct Case {
    const char *lc_all, *lc_ctype, *lang;
    bool utf8;
  } cases[] = {
      {"C.UTF-8", nullptr, nullptr, true},
      {"", "", "en_US.UTF-8", true},
      {nullptr, nullptr, "xx_YY.utf8", true},  // not installed
      {"C", nullptr, "C.UTF-8", false},        // LC_ALL first
      {nullptr, "POSIX", "C.UTF-8", false},
      {nullptr, nullptr, nullptr, false},
  };
  const char* vars[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  // Holds copies, since setenv may change or free the text getenv pointed to; had keeps an unset
  // variable apart from one set to nothing.
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = getenv(vars[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
  }
  for (const Case& c : cases) {
    const char* values[] = {c.lc_all, c.lc_ctype, c.lang};
    for (int i = 0; i < 3; ++i) {
      // A null entry removes the variable, so a value from the case before or from the caller's
      // environment cannot decide the result.
      if (values[i]) setenv(vars[i], values[i], 1);
      else unsetenv(vars[i]);
    }
    EXPECT_EQ(locale_is_utf8(), c.utf8) << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-")
                                        << " " << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) setenv(vars[i], saved[i].c_str(), 1);
    else unsetenv(vars[i]);
  }
}

}  // namespace
}  // namespace screen
