// The built-in colour tables. Per class: normal text, selected text, frame,
// highlighted text; each as (foreground, background).
#include "platform/toolkit/colours.h"

#include "platform/toolkit/internal.h"

namespace tk {

namespace {

// Supplies the three built-in colour tables and handles the change to another table. The make
// functions fill the tables from constants; the reverse table is derived from the monochrome one,
// so a change there shows in both. scheme_table picks a built-in table by number, while colours()
// returns the table in use, which lives in the toolkit's globals and is replaced through
// set_colours.
constexpr uint8_t kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kLightGray = 7,
                  kDarkGray = 8, kYellow = 14, kWhite = 15;

constexpr ColourTable make_colour() {
  // Rows are found by the numeric value of WindowClass, so their order must follow that enum; the
  // names beside them are not checked. ColourTable::attr packs a pair as background * 16 +
  // foreground: white on blue is 1 * 16 + 15 = 0x1F.
  ColourTable t{{
      /* Normal      */ {{kWhite, kBlue}, {kBlue, kLightGray}, {kWhite, kBlue}, {kYellow, kBlue}},
      /* Application */ {{kLightGray, kBlue}, {kWhite, kBlue}, {kWhite, kBlue}, {kYellow, kBlue}},
      /* TextBox     */ {{kBlack, kLightGray}, {kWhite, kBlue}, {kBlack, kLightGray}, {kBlue, kLightGray}},
      /* ListBox     */ {{kBlack, kLightGray}, {kWhite, kBlue}, {kBlack, kLightGray}, {kYellow, kLightGray}},
      /* EditBox     */ {{kWhite, kBlue}, {kBlack, kLightGray}, {kWhite, kBlue}, {kYellow, kBlue}},
      /* MenuBar     */ {{kBlack, kLightGray}, {kWhite, kBlack}, {kBlack, kLightGray}, {kRed, kLightGray}},
      /* PopDownMenu */ {{kBlack, kLightGray}, {kWhite, kBlack}, {kBlack, kLightGray}, {kRed, kLightGray}},
      /* PictureBox  */ {{kWhite, kBlue}, {kLightGray, kBlue}, {kWhite, kBlue}, {kYellow, kBlue}},
      /* Dialog      */ {{kBlack, kLightGray}, {kWhite, kBlue}, {kWhite, kLightGray}, {kRed, kLightGray}},
      /* Box         */ {{kBlack, kLightGray}, {kBlack, kLightGray}, {kBlack, kLightGray}, {kRed, kLightGray}},
      /* Button      */ {{kBlack, kGreen}, {kWhite, kGreen}, {kBlack, kLightGray}, {kYellow, kGreen}},
      /* ComboBox    */ {{kWhite, kBlue}, {kBlack, kLightGray}, {kBlack, kLightGray}, {kYellow, kBlue}},
      /* Text        */ {{kBlack, kLightGray}, {kBlack, kLightGray}, {kBlack, kLightGray}, {kRed, kLightGray}},
      /* RadioButton */ {{kBlack, kLightGray}, {kWhite, kCyan}, {kBlack, kLightGray}, {kRed, kLightGray}},
      /* CheckBox    */ {{kBlack, kLightGray}, {kWhite, kCyan}, {kBlack, kLightGray}, {kRed, kLightGray}},
      /* SpinButton  */ {{kWhite, kBlue}, {kBlack, kLightGray}, {kBlack, kLightGray}, {kYellow, kBlue}},
      /* ErrorBox    */ {{kWhite, kRed}, {kYellow, kRed}, {kWhite, kRed}, {kYellow, kRed}},
      /* MessageBox  */ {{kBlack, kLightGray}, {kWhite, kBlue}, {kWhite, kLightGray}, {kRed, kLightGray}},
      /* HelpBox     */ {{kBlack, kLightGray}, {kWhite, kBlue}, {kWhite, kLightGray}, {kBlue, kLightGray}},
      /* StatusBar   */ {{kBlack, kCyan}, {kBlack, kCyan}, {kBlack, kCyan}, {kRed, kCyan}},
      /* TitleBar    */ {{kBlack, kLightGray}, {kWhite, kCyan}, {kBlack, kLightGray}, {kWhite, kCyan}},
      /* Dummy       */ {{kDarkGray, kBlack}, {kDarkGray, kBlack}, {kDarkGray, kBlack}, {kDarkGray, kBlack}},
  }};
  return t;
}

// Monochrome: light on black for text, black on light for bars, menus and selections;
// hot letters bright (or underlined on an MDA: foreground 1).
constexpr ColourTable make_mono() {
  ColourTable t{};
  for (int c = 0; c < kClassCount; ++c) {
    uint8_t(&e)[4][2] = t.entries[c];
    // These classes stand out as light strips; their selected entry turns dark with white text,
    // the opposite of the other classes.
    bool bar = c == int(WindowClass::MenuBar) || c == int(WindowClass::PopDownMenu) ||
               c == int(WindowClass::StatusBar) || c == int(WindowClass::Button);
    if (bar) {
      e[kStd][kFg] = kBlack; e[kStd][kBg] = kLightGray;
      e[kSelect][kFg] = kWhite; e[kSelect][kBg] = kBlack;
      e[kFrame][kFg] = kBlack; e[kFrame][kBg] = kLightGray;
      e[kHighlight][kFg] = kBlue; e[kHighlight][kBg] = kLightGray;
    } else {
      e[kStd][kFg] = kLightGray; e[kStd][kBg] = kBlack;
      e[kSelect][kFg] = kBlack; e[kSelect][kBg] = kLightGray;
      e[kFrame][kFg] = kLightGray; e[kFrame][kBg] = kBlack;
      e[kHighlight][kFg] = kWhite; e[kHighlight][kBg] = kBlack;
    }
  }
  uint8_t(&title)[4][2] = t.entries[int(WindowClass::TitleBar)];
  title[kSelect][kFg] = kBlack; title[kSelect][kBg] = kLightGray;
  return t;
}

// Reverse: the monochrome table with every pair's colours exchanged.
constexpr ColourTable make_reverse() {
  ColourTable t = make_mono();
  for (auto& cls : t.entries)
    for (auto& pair : cls) {
      // Saved first, because the next line overwrites it.
      uint8_t f = pair[kFg];
      pair[kFg] = pair[kBg];
      // White (15) as a background would set the attribute's top bit, which PC text modes use for
      // blinking or a bright background, so it becomes light gray: white on black turns into black
      // on 7, not on 15.
      pair[kBg] = uint8_t(f == kWhite ? kLightGray : f);
    }
  return t;
}

}  // namespace

const ColourTable kColourTable = make_colour();
const ColourTable kMonoTable = make_mono();
const ColourTable kReverseTable = make_reverse();

const ColourTable& scheme_table(int scheme) {
  // A number other than 1 or 2 falls back to the colour table.
  return scheme == 1 ? kMonoTable : scheme == 2 ? kReverseTable : kColourTable;
}

const ColourTable& colours() { return g().colours; }

void set_colours(const ColourTable& table) {
  // Stored first so that relayout works with the new colours. Before a host is set there is
  // nothing to draw on, and the table is just kept for later.
  g().colours = table;
  if (g().host) relayout();
}

}  // namespace tk
