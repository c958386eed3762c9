/*
 * Translates single characters between code page 437, Unicode, UTF-8 bytes and plain ASCII. Two
 * tables, one for the codes below 20h and one for those from 80h up, serve both directions: by
 * index from code to code point, by linear search on the way back. The codes between them stand
 * for themselves, apart from 7Fh, which is handled on its own. The UTF-8 functions work on code
 * points and know nothing of the tables. No call depends on an earlier one.
 */
#include "platform/screen/cp437.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

namespace screen {
namespace {

// 00h-1Fh: 00h blank, then the glyphs.
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The position is the code minus 80h, so the order of the entries is the mapping: E1h is entry
// 61h, U+00DF.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Other code points fonts use for the same glyphs.
struct Alias {
  char16_t cp;
  uint8_t ch;
};
// Used only from Unicode to a code, after both tables have failed. U+03B2 gives E1h, but E1h goes
// back to U+00DF.
constexpr Alias kAliases[] = {
    {0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}, {0x00F0, 0xEB}, {0x2202, 0xEB},
    {0x2205, 0xED}, {0x03D5, 0xED}, {0x2300, 0xED}, {0x00F8, 0xED}, {0x2208, 0xEE},
    {0x2211, 0xE4}, {0x220F, 0xE3}, {0x2713, 0xFB}, {0x25FC, 0xFE}, {0x25AA, 0xFE},
    {0x2302, 0x7F}};

// ASCII stand-ins for 80h-FFh, then 01h-1Fh.
constexpr char kAsciiHigh[129] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsmtFTOd8ffn"
    "=+><||/~o..vn2# ";
constexpr char kAsciiLow[33] = " ***************><|!PS-|^v><L-^v";

}  // namespace

char32_t cp437_to_unicode(uint8_t ch) {
  if (ch < 0x20) return kLow[ch];
  if (ch == 0x7F) return 0x2302;
  if (ch < 0x80) return ch;
  return kHigh[ch - 0x80];
}

std::optional<uint8_t> unicode_to_cp437(char32_t cp) {
  if (cp < 0x80) return uint8_t(cp);  // ASCII, and the control forms of 01h-1Fh and 7Fh
  for (int i = 1; i < 32; ++i)
    if (kLow[i] == cp) return uint8_t(i);
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == cp) return uint8_t(0x80 + i);
  for (const Alias& a : kAliases)
    if (a.cp == cp) return a.ch;
  return std::nullopt;
}

char cp437_to_ascii(uint8_t ch) {
  if (ch < 0x20) return kAsciiLow[ch];
  if (ch == 0x7F) return '^';
  if (ch < 0x80) return char(ch);
  return kAsciiHigh[ch - 0x80];
}

// The value is not checked, so the caller must pass a real code point. U+2502 takes the three-byte
// branch and becomes E2 94 82.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Callers may use cp only when the result is positive, since it is also written on the way to 0 or
// -1.
int decode_utf8(std::string_view bytes, char32_t& cp) {
  if (bytes.empty()) return 0;
  auto b0 = uint8_t(bytes[0]);
  int len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    // The lead byte fixes the length, and min is the smallest value that needs that length.
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return -1;
  }
  for (int i = 1; i < len; ++i) {
    // Bytes are judged in order, so E2 94 asks for more input while E2 41 is already invalid.
    if (size_t(i) >= bytes.size()) return 0;
    auto b = uint8_t(bytes[size_t(i)]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (b & 0x3F);
  }
  // C0 80 decodes to 0, below its min of 80h, and is turned away as overlong.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return len;
}

bool locale_is_utf8() {
  // The locale in effect, by the usual precedence. A name that gives UTF-8 as its
  // character set is UTF-8 whether it is installed or not, and saves loading it.
  const char* name = nullptr;
  // An empty variable counts as unset, and the first one with a value decides: LC_ALL=C hides a
  // UTF-8 LANG.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = getenv(var);
    if (v && *v) {
      name = v;
      break;
    }
  }
  auto names_utf8 = [](const char* n) { return n && (strcasestr(n, "utf-8") || strcasestr(n, "utf8")); };
  if (names_utf8(name)) return true;
  // Else the C library is asked, without touching the process's own locale.
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
    const char* set = nl_langinfo_l(CODESET, loc);
    bool utf8 = set && (strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "utf8") == 0);
    // Freed only after the comparison, because set may point into the locale's own data.
    freelocale(loc);
    return utf8;
  }
  return false;
}

}  // namespace screen
