// IBM code page 437 <-> Unicode, as the PC's character generator draws it: 01h-1Fh and
// 7Fh are glyphs (smileys, arrows, the house), not controls.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screen {

// The glyph of a CP437 code; 00h is a blank (U+0020), FFh U+00A0.
char32_t cp437_to_unicode(uint8_t ch);
// The CP437 code drawn as `cp`: the table's code points, the extra forms some fonts use
// (β for ß, Ω for the ohm sign ...), and U+0001-U+001F / U+007F for 01h-1Fh / 7Fh.
std::optional<uint8_t> unicode_to_cp437(char32_t cp);
// A plain-ASCII stand-in for terminals whose locale is not UTF-8 (box lines as + - |).
char cp437_to_ascii(uint8_t ch);

void append_utf8(std::string& out, char32_t cp);
// Decodes one UTF-8 sequence at the start of `bytes`: its code point and length, 0 when
// the sequence is incomplete, -1 when it is invalid (overlong, surrogate, stray byte).
int decode_utf8(std::string_view bytes, char32_t& cp);

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) uses UTF-8.
bool locale_is_utf8();

}  // namespace screen
