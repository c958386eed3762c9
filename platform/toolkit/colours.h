// Colour tables: for each of the 22 window classes four colour pairs (normal text,
// selected text, frame, highlighted text), each a foreground and a background colour
// (PC attribute nibbles 0-15). The layout is the options file's 176 bytes.
#pragma once
#include <cstdint>

#include "platform/toolkit/window.h"

namespace tk {

enum ColourPair : uint8_t { kStd = 0, kSelect = 1, kFrame = 2, kHighlight = 3 };
enum ColourSide : uint8_t { kFg = 0, kBg = 1 };

struct ColourTable {
  uint8_t entries[kClassCount][4][2];
  uint8_t attr(WindowClass cls, int pair) const {
    const uint8_t* p = entries[static_cast<int>(cls)][pair];
    return uint8_t((p[kBg] & 0x0F) << 4 | (p[kFg] & 0x0F));
  }
};
static_assert(sizeof(ColourTable) == 176);

extern const ColourTable kColourTable;
extern const ColourTable kMonoTable;
extern const ColourTable kReverseTable;
// The built-in table of a colour scheme: 0 colour, 1 mono, 2 reverse.
const ColourTable& scheme_table(int scheme);

// The table in use; replacing it repaints every window.
const ColourTable& colours();
void set_colours(const ColourTable& table);

}  // namespace tk
